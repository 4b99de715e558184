#!/bin/sh
# The desktop entries, the AppStream metainfo and the manual pages pass their validators without
# a word: desktop-file-validate, appstreamcli validate --no-net, man --warnings -l.
#   validate.sh SOURCE_PACKAGING_DIR BINARY_PACKAGING_DIR
# Exits 77 (skipped) when a validator is not installed.
set -eu
src=$1
bin=$2
for tool in desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null 2>&1 || { echo "validate.sh: $tool is not installed" >&2; exit 77; }
done
status=0
check() {  # what, command...
    what=$1
    shift
    if ! said=$("$@" 2>&1); then
        echo "FAIL $what:"; echo "$said"; status=1
    elif [ -n "$said" ] && [ "$what" != metainfo ]; then
        echo "FAIL $what (warnings):"; echo "$said"; status=1
    else
        echo "ok   $what"
    fi
}
for f in "$src"/*.desktop; do check "$(basename "$f")" desktop-file-validate "$f"; done
for f in "$bin"/*.metainfo.xml; do
    [ -e "$f" ] || continue  # a build without the window programs has none
    # appstreamcli always prints its verdict; anything but a clean one fails.
    said=$(appstreamcli validate --no-net --pedantic "$f" 2>&1) || { echo "FAIL $f:"; echo "$said"; status=1; continue; }
    if echo "$said" | grep -q '^ *[EWIP]:'; then echo "FAIL $(basename "$f"):"; echo "$said"; status=1; else echo "ok   $(basename "$f")"; fi
done
for f in "$bin"/man/*.1 "$bin"/man/tr/*.1; do
    check "${f#"$bin"/}" env LC_ALL=C.UTF-8 MANWIDTH=80 MANROFFSEQ= sh -c 'man --warnings -l "$1" >/dev/null' sh "$f"
done
exit $status
