#!/usr/bin/env bash
# Builds the programs (without the tests, which the run does not need), makes a demo catalogue
# and starts the browser on it. DERGI_PROGRAM=dergiduzen starts the editor instead.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
build=build/programs
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERGI_TESTS=OFF >/dev/null
ninja -C "$build"
program="${DERGI_PROGRAM:-dergigez}"
case "$program" in
  dergigez) exe="$build/browser/dergigez" ;;
  dergiduzen) exe="$build/editor/dergiduzen" ;;
  *) echo "run.sh: DERGI_PROGRAM is dergigez or dergiduzen" >&2; exit 2 ;;
esac
demo="$build/demo"
bash scripts/demo-catalogue.sh "$build/tools/dergi/dergi" "$demo"
if [ ! -x "$exe" ]; then
  # Without the windows, show the demo catalogue through the command-line tool.
  "$build/tools/dergi/dergi" list "$demo"
  exit 0
fi
exec "$exe" "$demo"
