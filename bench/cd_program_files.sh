#!/usr/bin/env bash
# Prints the files of the Windows CD folder DIST that the browser reads at start, in the order
# it loads them, a line each: the size in bytes, a tab, the path relative to DIST. The order:
# dergigez.exe, then the DLLs it imports from DIST as the loader maps them (a DLL, then the DLLs
# it imports that are not mapped yet, then the next import), then the Qt plugins the browser loads
# (platforms/, styles/: only for a browser on the shared Qt) with their imports, then the
# translations it loads. DLLs not in DIST
# (the system's) are not on the disc and are left out.
#
# Usage: bench/cd_program_files.sh DIST [PROGRAM=dergigez.exe]
set -euo pipefail
dist="$1"
program="${2:-dergigez.exe}"
objdump="$(command -v x86_64-w64-mingw32-objdump || command -v objdump)"
[ -f "$dist/$program" ] || { echo "cd_program_files.sh: no $program in $dist" >&2; exit 1; }

declare -A seen=()
# The file in DIST that a DLL name stands for (Windows names ignore letter case).
find_dll() {
  local want="${1,,}" f
  for f in "$dist"/*; do
    [ -f "$f" ] || continue
    local base="${f##*/}"
    [ "${base,,}" = "$want" ] && { echo "$base"; return; }
  done
}
visit() {
  local rel="$1" key="${1,,}"
  if [ -n "${seen[$key]:-}" ]; then return 0; fi
  seen[$key]=1
  printf '%s\t%s\n' "$(stat -c %s "$dist/$rel")" "$rel"
  local dll
  while read -r dll; do
    local found
    found="$(find_dll "$dll" || true)"
    if [ -n "$found" ]; then visit "$found"; fi
  done < <("$objdump" -p "$dist/$rel" 2>/dev/null | sed -n 's/^[[:space:]]*DLL Name: //p')
}
visit "$program"
# A browser linked with a static Qt carries its plugins inside and loads none of the folder's.
dynamic_qt=0
if [ -n "${seen[qt6core.dll]:-}" ]; then dynamic_qt=1; fi
for sub in platforms styles; do
  [ "$dynamic_qt" = 1 ] || continue
  [ -d "$dist/$sub" ] || continue
  for f in "$dist/$sub"/*.dll; do
    if [ -f "$f" ]; then visit "$sub/${f##*/}"; fi
  done
done
if [ -d "$dist/translations" ]; then
  for f in "$dist/translations"/*.qm; do
    if [ -f "$f" ]; then printf '%s\t%s\n' "$(stat -c %s "$f")" "translations/${f##*/}"; fi
  done
fi
