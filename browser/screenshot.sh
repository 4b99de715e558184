#!/usr/bin/env bash
# Screenshots of the browser under a real X server (Xvfb): the splash, the main window after a
# search with an entry's details, and the about window, on a demo catalogue.
#
# Usage: browser/screenshot.sh [BUILD_DIR] [OUTPUT_DIR]
#   BUILD_DIR   a build folder where dergigez, dergigez_demo and dergigez_shots are built
#               (default: build)
#   OUTPUT_DIR  where the PNG files go (default: BUILD_DIR/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

for tool in dergigez dergigez_demo dergigez_shots; do
  if [ ! -x "$build/browser/$tool" ]; then
    echo "screenshot.sh: $build/browser/$tool is not built (ninja -C $build $tool)" >&2
    exit 1
  fi
done
command -v xvfb-run >/dev/null || { echo "screenshot.sh: xvfb-run is missing (apt-get install xvfb xauth)" >&2; exit 1; }

demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
"$build/browser/dergigez_demo" "$demo" >/dev/null
# The catalogue beside the program, as a reader starts it from the CD's folder.
cp "$build/browser/dergigez" "$demo/"

# 96 dots per inch: 15 twips to a pixel, the designed sizes.
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  env QT_QPA_PLATFORM=xcb "$build/browser/dergigez_shots" "$demo" "$out"
echo "screenshots in $out"
