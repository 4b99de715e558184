#!/bin/sh
# Runs a program under xvfb-run on the display that DERGI_XVFB_DISPLAY names (else on a free
# one), with the screen the X tests expect: 1024x768, 24 bits, 96 dots per inch.
#   xvfb-run.sh PROGRAM [ARGUMENTS...]
set -eu
. "$(dirname "$0")/xvfb-display.sh"
screen="-screen 0 1024x768x24 -dpi 96"
if [ -n "${DERGI_XVFB_DISPLAY:-}" ]; then
    xvfb_display_pick 99
    exec xvfb-run -n "$xvfb_display" -s "$screen" "$@"
fi
exec xvfb-run -a -s "$screen" "$@"
