# Sourced by the programs' screenshot scripts: a private Xvfb display and the pieces both use.
# (The sourcing script sets `here`, the project folder.)
# Before sourcing, set `out` (where PNGs go) and `failure_png` (the picture saved when a check
# fails). Provides: work (a temporary folder, removed at exit), app_pid (set it to the started
# program's pid; it is killed at exit), start_xvfb, shot, fail.
for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null 2>&1 || { echo "screenshot.sh: $tool is not installed" >&2; exit 77; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    # Waited for, so that the display is free again when the script ends.
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

. "$here/scripts/xvfb-display.sh"
# DERGI_XVFB_DISPLAY, else a free display number; 96 dots per inch, so that 15 twips make a
# pixel as designed.
start_xvfb() {
    if [ -n "${DERGI_XVFB_DISPLAY:-}" ]; then
        xvfb_display_pick 99
        display=$xvfb_display
        Xvfb ":$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
    else
        # A free number from a random point of a wide range, not the lowest free one: a server
        # of a test just before, still on its way out (its lock file gone, its socket still
        # answering or its exit about to unlink the socket a new server made at that number),
        # would otherwise be met again at once. A server that cannot start tries the next.
        first=$((300 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 600))
        tries=0
        while :; do
            xvfb_display_pick "$first"
            display=$xvfb_display
            Xvfb ":$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            i=0
            while kill -0 "$xvfb_pid" 2>/dev/null && [ ! -S "/tmp/.X11-unix/X$display" ] && [ $i -lt 100 ]; do
                i=$((i + 1))
                sleep 0.1
            done
            kill -0 "$xvfb_pid" 2>/dev/null && break
            tries=$((tries + 1))
            [ $tries -lt 5 ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
            first=$((display + 1))
        done
    fi
    export DISPLAY=":$display"
    unset QT_QPA_PLATFORM
    i=0
    until kill -0 "$xvfb_pid" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -lt 100 ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    # The Turkish keyboard map, so that xdotool types ç, ğ, ı, İ, ö, ş, ü through keys of their
    # own: letters it has to put on a spare key for a moment get lost on a busy machine.
    if command -v setxkbmap >/dev/null 2>&1; then setxkbmap tr 2>/dev/null || true; fi
}

fail() {
    echo "screenshot.sh: $1" >&2
    xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$out/$failure_png" || true
    exit 1
}

shot() {  # window id, file name
    sleep 0.5  # let it paint
    xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$2"
    echo "saved $out/$2"
}
