# Sourced (sh or bash) by everything that starts an Xvfb server for the X tests, the
# screenshots and the Wine tests, so that one setting chooses the display everywhere:
#   DERGI_XVFB_DISPLAY   the display to start Xvfb on, ":151" or "151" (default: the first free
#                        number from the caller's first choice on)
# `xvfb_display_pick FIRST` sets xvfb_display to the number (without the colon).
xvfb_display_pick() {
    if [ -n "${DERGI_XVFB_DISPLAY:-}" ]; then
        xvfb_display=${DERGI_XVFB_DISPLAY#:}
        case "$xvfb_display" in
            '' | *[!0-9]*)
                echo "DERGI_XVFB_DISPLAY is '$DERGI_XVFB_DISPLAY', not a display such as :151" >&2
                exit 2
                ;;
        esac
        # The server of the test before may still be on its way out: it is given 10 s.
        xvfb_wait=0
        while [ -e "/tmp/.X11-unix/X$xvfb_display" ] || [ -e "/tmp/.X$xvfb_display-lock" ]; do
            if [ "$xvfb_wait" -ge 100 ]; then
                echo "DERGI_XVFB_DISPLAY: display :$xvfb_display is in use" >&2
                break
            fi
            xvfb_wait=$((xvfb_wait + 1))
            sleep 0.1
        done
        return 0
    fi
    xvfb_display=$1
    while [ -e "/tmp/.X11-unix/X$xvfb_display" ] || [ -e "/tmp/.X$xvfb_display-lock" ]; do
        xvfb_display=$((xvfb_display + 1))
    done
}
