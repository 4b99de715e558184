#!/usr/bin/env bash
# Builds everything, makes a demo catalogue next to the built programs and starts the
# browser on it. DERGI_PROGRAM=dergiduzen starts the editor instead.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release
program="${DERGI_PROGRAM:-dergigez}"
case "$program" in
  dergigez) dir="build/release/browser" ;;
  dergiduzen) dir="build/release/editor" ;;
  *) echo "run.sh: DERGI_PROGRAM is dergigez or dergiduzen" >&2; exit 2 ;;
esac
if [ ! -x "$dir/$program" ]; then
  # Without the windows, show the demo catalogue through the command-line tool.
  dir="build/release/demo"
  bash scripts/demo-catalogue.sh build/release/tools/dergi/dergi "$dir"
  for f in "$dir"/*.mdb; do echo "== $f"; build/release/tools/dergi/dergi export "$f" tbldata; done
  exit 0
fi
bash scripts/demo-catalogue.sh build/release/tools/dergi/dergi "$dir"
exec "$dir/$program"
