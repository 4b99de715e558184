#!/bin/sh
# The Debian package: cpack builds it from the build folder, lintian finds no error in it, and
# it is unpacked into a temporary root with dpkg -x; the unpacked dergi tells its version and
# makes a demo catalogue, and the unpacked dergigez, started on the offscreen platform on that
# folder given as its argument, shows the catalogue's count in its main window. Under CI, where
# we are root, the package is also really installed with apt-get, the installed programs run
# the same way, and it is removed again.
#   package.sh BUILD_DIR VERSION
# Exits 77 (skipped) when dpkg-deb, cpack or lintian is missing. DERGI_PACKAGE_INSTALL=1 asks
# for the real installation outside CI too (root only).
set -eu
build=$(cd "$1" && pwd)
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null 2>&1 || { echo "package.sh: $tool is not installed" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package.sh: $*" >&2; exit 1; }

echo "== cpack"
cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/dergi-katalog_"$version"-*_*.deb)
echo "$(basename "$deb"): $(wc -c <"$deb") bytes"

echo "== lintian"
# With the informational tags too, where the missing hardening shows.
lintian --display-info "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v 'running with root privileges' "$work/lintian.txt" || true
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi
# Built with Debian's build flags (dpkg-buildflags) and stripped as dh_strip strips.
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro binary-has-unneeded-section; do
    if grep -q ": $tag" "$work/lintian.txt"; then fail "lintian reports $tag"; fi
done

echo "== contents"
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in usr/bin/dergi usr/bin/dergigez usr/bin/dergiduzen \
         usr/share/applications/tr.com.zarvo.dergigez.desktop usr/share/applications/tr.com.zarvo.dergiduzen.desktop \
         usr/share/metainfo/tr.com.zarvo.dergigez.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/tr.com.zarvo.dergigez.png usr/share/icons/hicolor/256x256/apps/tr.com.zarvo.dergiduzen.png \
         usr/share/icons/hicolor/scalable/apps/tr.com.zarvo.dergigez.svg \
         usr/share/man/man1/dergi.1.gz usr/share/man/man1/dergigez.1.gz usr/share/man/man1/dergiduzen.1.gz \
         usr/share/man/tr/man1/dergi.1.gz usr/share/man/tr/man1/dergigez.1.gz usr/share/man/tr/man1/dergiduzen.1.gz \
         usr/share/doc/dergi-katalog/copyright usr/share/doc/dergi-katalog/changelog.Debian.gz \
         usr/share/lintian/overrides/dergi-katalog; do
    grep -q " \./$f\$" "$work/contents.txt" || fail "the package holds no $f"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the dependencies were not found (shlibdeps)"

# Runs the programs under `prefix`: dergi --version, a demo catalogue of three issues with five
# records, and dergigez on it, whose count label must say 5.
run_programs() {  # prefix, label
    prefix=$1
    [ "$("$prefix/bin/dergi" --version | head -n1)" = "dergi $version" ] || fail "$2: dergi --version says $("$prefix/bin/dergi" --version)"
    demo="$work/$2-katalog"
    mkdir -p "$demo"
    printf 'progad,aciklama\n"Ağ İzleyici","Ağdaki bilgisayarları gösterir."\n"Şifre Kasası","Parolaları saklar."\n' >"$work/a.csv"
    printf 'progad,aciklama\n"Işık Oyunu","Bulmaca"\n"Çizim Ustası","Vektör çizim"\n' >"$work/b.csv"
    printf 'progad,aciklama\n"Ünite Çevirici","Birim çevirir"\n' >"$work/c.csv"
    for issue in "Sayı 41:a" "Sayı 42:b" "Özel Sayı:c"; do
        "$prefix/bin/dergi" create "$demo/${issue%:*}.mdb"
        "$prefix/bin/dergi" import "$demo/${issue%:*}.mdb" "$work/${issue#*:}.csv" >/dev/null
    done
    [ "$("$prefix/bin/dergi" issues "$demo" | wc -l)" -eq 3 ] || fail "$2: dergi issues does not list three issues"
    probe="$work/$2-probe.txt"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen DERGI_UI_PROBE="$probe" \
        timeout 60 "$prefix/bin/dergigez" "$demo" >"$work/$2-gez.log" 2>&1 || { cat "$work/$2-gez.log"; fail "$2: dergigez did not end well"; }
    count=$(sed -n 's/^form1\.lblsayi\t//p' "$probe")
    [ "$count" = 5 ] || { cat "$probe"; fail "$2: the main window's count is '$count', not 5"; }
    # Started again without an argument (as from the menu), it takes the folder it was given
    # last: the settings file lives in the temporary home.
    rm -f "$probe"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen DERGI_UI_PROBE="$probe" \
        timeout 60 "$prefix/bin/dergigez" >"$work/$2-gez.log" 2>&1 || { cat "$work/$2-gez.log"; fail "$2: dergigez without an argument did not end well"; }
    [ "$(sed -n 's/^form1\.lblsayi\t//p' "$probe")" = 5 ] || { cat "$probe"; fail "$2: without an argument the kept folder was not used"; }
    # With no folder kept, it asks: its own folder ($prefix/bin) is no catalogue, whatever
    # names lie there.
    rm -f "$probe"
    status=0
    HOME="$work/fresh" XDG_CONFIG_HOME="$work/fresh/.config" QT_QPA_PLATFORM=offscreen DERGI_UI_PROBE="$probe" \
        DERGI_UI_PROBE_SECONDS=3 timeout 60 "$prefix/bin/dergigez" >"$work/$2-gez.log" 2>&1 || status=$?
    [ "$status" = 3 ] && grep -q '^klasorSecici	' "$probe" || { cat "$probe" "$work/$2-gez.log"; fail "$2: without a folder kept, no folder chooser (status $status)"; }
    echo "$2: dergi $version; dergigez on the demo folder counts $count programs, takes it again from the settings, and asks for a folder when none is kept"
}

echo "== cmake --install under a prefix"
# The same files as the package, but for what only a Debian package holds.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/dergi bin/dergigez share/man/man1/dergi.1.gz share/man/tr/man1/dergi.1.gz \
         share/applications/tr.com.zarvo.dergigez.desktop; do
    [ -e "$work/prefix/$f" ] || fail "cmake --install put no $f under the prefix"
done
debian_only=$(cd "$work/prefix" && find . -path '*lintian*' -o -name 'changelog.Debian*')
[ -z "$debian_only" ] || fail "cmake --install put Debian's own files under the prefix: $debian_only"
if command -v man >/dev/null 2>&1; then
    # The Turkish page is the one man shows in Turkish.
    MANPATH="$work/prefix/share/man" MANWIDTH=80 man -L tr dergi 2>/dev/null | head -n1 | grep -q 'Kullanıcı Komutları' ||
        fail "man -L tr dergi does not show the Turkish page"
fi
echo "the prefix holds the programs, pages and entries, and no changelog.Debian or lintian overrides"

echo "== dpkg -x"
dpkg -x "$deb" "$work/root"
run_programs "$work/root/usr" unpacked

if [ "$(id -u)" -eq 0 ] && { [ "${CI:-}" = true ] || [ "${DERGI_PACKAGE_INSTALL:-}" = 1 ]; }; then
    echo "== apt-get install"
    if dpkg-query -W -f='${Status}' dergi-katalog 2>/dev/null | grep -q 'install ok installed'; then
        echo "dergi-katalog is installed already: left alone, not installed again"
    else
        export DEBIAN_FRONTEND=noninteractive
        flock /tmp/apt.lock apt-get install -y --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
        run_programs /usr installed
        flock /tmp/apt.lock apt-get remove -y --purge dergi-katalog >"$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log"; fail "apt-get remove failed"; }
        [ ! -e /usr/bin/dergigez ] && [ ! -e /usr/share/applications/tr.com.zarvo.dergigez.desktop ] || fail "files left after removal"
        echo "installed, run and removed cleanly"
    fi
fi
echo "package test passed"
