#!/bin/sh
# Runs a Qt Test program on a private Xvfb display, without a window manager or, with "openbox"
# as the second argument, under openbox. Skips (77) where Xvfb, xdotool or the window manager is
# missing. The display is DERGI_XVFB_DISPLAY when set, else the first free one from :99.
# usage: realx.sh PROGRAM [openbox]
set -eu
program=$1
wm=${2:-}
for tool in Xvfb xdotool $wm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "realx.sh: $tool is not installed" >&2; exit 77; }
done
. "$(dirname "$0")/../../scripts/xvfb-display.sh"
xvfb_display_pick 99
display=$xvfb_display
Xvfb ":$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    return 0
}
trap cleanup EXIT INT TERM
export DISPLAY=":$display"
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 100 ] || { echo "realx.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
if [ -n "$wm" ]; then
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi
DERGI_REALX_WM=$wm QT_QPA_PLATFORM=xcb "$program"
