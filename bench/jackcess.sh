# The Jackcess beside the project, as the benchmarks run it; sourced by bench/run.sh and
# bench/staff_writes.sh after they set `here` (the project). Sets `jack` (its folder) and
# `jack_cp` (the class path with the two Debian libraries it needs); `jackcess_present` says
# whether Java, Jackcess and those libraries are all there.
jack="$here/../shared/tools/jackcess"
jack_cp="$jack/jackcess.jar:/usr/share/java/commons-lang3.jar:/usr/share/java/commons-logging.jar"
jackcess_present() {
  command -v java >/dev/null 2>&1 && [ -f "$jack/jackcess.jar" ] && [ -f /usr/share/java/commons-lang3.jar ]
}
