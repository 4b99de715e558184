#!/bin/sh
# Runs the built dergigez under Xvfb on a demo catalogue and drives it as a reader does (xdotool):
# checks that the splash shows alone, clicks it away, checks that the main window appears with its
# title, searches, opens the about window and closes the program with Kapat. On the way it saves
# PNGs of the splash, the main window after the search and the about window.
#
# usage: browser/screenshot.sh [BUILD_DIR] [OUTPUT_DIR]
#   BUILD_DIR   the build folder holding browser/dergigez and browser/dergigez_demo (default: build)
#   OUTPUT_DIR  where the PNGs go (default: screenshots)
# Needs Xvfb, xdotool, xwd (x11-apps) and xwdtopnm/pnmtopng (netpbm). Exits 77 when one is missing.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-screenshots}
browser="$build/browser/dergigez"
demo="$build/browser/dergigez_demo"
title="Zarvo CD Gezgini"

[ -x "$browser" ] || { echo "screenshot.sh: $browser is not built" >&2; exit 1; }
[ -x "$demo" ] || { echo "screenshot.sh: $demo is not built" >&2; exit 1; }
failure_png=browser-failure.png
. "$here/scripts/xvfb-session.sh"

# The application folder is the executable's folder: a copy of the program beside the demo issues.
app="$work/app"
"$demo" "$app" >/dev/null
cp "$browser" "$app/dergigez"

start_xvfb

# The shown windows of the program whose title matches (an extended regular expression).
shown() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null || true
}
# Waits up to ten seconds for a shown window of the program with that title; prints its id.
window() {
    i=0
    while :; do
        id=$(shown "$1" | tail -n 1)
        [ -n "$id" ] && { echo "$id"; return; }
        kill -0 "$app_pid" 2>/dev/null || fail "dergigez ended while waiting for the window \"$1\""
        i=$((i + 1)); [ $i -lt 100 ] || fail "no window \"$1\" was shown"
        sleep 0.1
    done
}
# A click at a point of a window in pixels; the pointer rests there first, as a hand would.
click() {  # window id, x, y
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.3
    xdotool click 1
    sleep 0.3
}
size() {  # window id: "WIDTHxHEIGHT"
    xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'
}

"$app/dergigez" &
app_pid=$!

# The splash: the program's only window until it is clicked, 7740 x 5790 twips.
splash=$(window '.*')
sleep 0.5
[ -z "$(shown "^$title\$")" ] || fail "the main window is shown while the splash waits"
[ "$(size "$splash")" = "516x386" ] || fail "the splash is $(size "$splash"), not 516x386"
shot "$splash" browser-splash.png
click "$splash" 258 193  # its picture, in the middle
main=$(window "^$title\$")
[ "$main" != "$splash" ] || fail "the splash has the main window's title"
[ -z "$(shown '.*' | grep -vx "$main")" ] || fail "the splash is still shown beside the main window"
echo "the splash went at a click and the main window \"$title\" appeared ($(size "$main"))"

# A search: type into txtSearch (120, 840 twips), press Enter (Command3 is the default button),
# then pick the first entry of lstdata (120, 1440 twips) to show its details.
click "$main" 40 62
xdotool type --delay 50 "oyun"
xdotool key Return
sleep 0.5
click "$main" 60 104
shot "$main" browser-main.png

# The about window from the title bar's help button (56 pixels left of the right edge, 8 down).
width=$(size "$main" | cut -dx -f1)
click "$main" $((width - 50)) 14
about=$(window '^Hakkında$')
sleep 5  # the credits scroll into view
shot "$about" browser-about.png

# Kapat (Command1 at 9240, 4080 twips, 1095 x 495) ends the program with status 0.
click "$main" 652 288
i=0
while kill -0 "$app_pid" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 50 ] || fail "dergigez did not end at Kapat"
    sleep 0.1
done
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "dergigez ended with status $status at Kapat"
echo "Kapat ended dergigez with status 0"
