#!/usr/bin/env bash
# The portable Windows build, cross-built on Debian: installs the MinGW-w64 cross compiler and
# Wine, builds Qt (Core, Gui, Widgets, Test and the windows platform plugin) from Debian's own
# qt6-base source into build/windows/qt (kept and reused), cross-builds GoogleTest and our
# programs, and lays out build/windows/dist/ as it goes onto the cover CD, zipped beside it.
#
#   bash scripts/windows.sh           build everything
#   bash scripts/windows.sh --test    build, then run every test suite as a Windows program
#                                     under Wine (the windows' suites on an Xvfb display)
#
# Environment: DERGI_JOBS (parallel jobs, default: all cores), DERGI_XVFB_DISPLAY (default: the
# first free display from :92), DERGI_QT_PREFIX (a Qt for Windows built before by this script,
# reused), DERGI_CD_CATALOGUE (the catalogue folder whose web site goes on the CD as katalog/;
# default: the demo catalogue). Everything goes into build/windows, with its own Wine prefix
# (build/windows/wine): scripts/test.sh keeps its Wine stage in build/test-windows, so that both
# can run at once.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
run_tests=0
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done
jobs="${DERGI_JOBS:-$(nproc)}"
out="$here/build/windows"
export DERGI_WINDOWS_OUT="$out"
mkdir -p "$out"
times="$out/times.txt"
: >"$times"
step_start=0
step() {
  step_end
  step_name="$1"
  step_start=$(date +%s)
  echo "== $step_name"
}
step_end() {
  if [ "$step_start" -ne 0 ]; then
    printf '%-40s %5d s\n' "$step_name" "$(($(date +%s) - step_start))" | tee -a "$times"
  fi
  step_start=0
}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# apt runs under the machine's apt lock file, so that concurrent installs wait rather than fail.
apt_get() { $SUDO flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

step "packages"
packages=(
  cmake ninja-build pkg-config g++ dpkg-dev xz-utils zip
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 xvfb xauth
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-l10n-tools libgtest-dev libgmock-dev
  mdbtools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
bash scripts/setup.sh >/dev/null

toolchain="$here/cmake/mingw-w64.cmake"
qt="$out/qt"
gtest="$out/gtest"
deps="$out/deps"
export DERGI_WINDOWS_ROOTS="$qt;$gtest;$deps"

# DERGI_QT_PREFIX: a Qt for Windows that this script built before in another clone, taken
# (linked) instead of building one here.
if [ -n "${DERGI_QT_PREFIX:-}" ] && [ ! -e "$qt" ]; then
  ln -s "$(cd "$DERGI_QT_PREFIX" && pwd)" "$qt"
fi
# What both Qt builds share: Qt's own copies of its third-party libraries, host tools (moc, rcc,
# uic) from the host's own Qt of the same version, and none of the modules the programs do not use.
qt_options=(
  -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DBUILD_WITH_PCH=OFF -DFEATURE_pkg_config=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF -DFEATURE_sqlmodel=OFF -DFEATURE_openssl=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
)
if [ -f "$qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] && [ -f "$qt/plugins/platforms/qwindows.dll" ]; then
  echo "== Qt for Windows: reusing $qt"
else
  step "Qt source (Debian's qt6-base)"
  src="$out/src"
  if [ ! -d "$src/qt6-base" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    # A deb-src line for this very release, in a file of its own, removed again at once.
    . /etc/os-release
    # The mirror is the one the binary packages come from (a deb822 URIs field or a one-line
    # "deb" entry; comments are not read).
    mirror="$({
      grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources || true
      grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true
    } | grep -oE 'https?://[^ ]+' | grep -E '/debian/?$' | head -n1 || true)"
    mirror="${mirror:-http://deb.debian.org/debian}"
    list=/etc/apt/sources.list.d/dergi-qt6-base-src.sources
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" "$VERSION_CODENAME" | $SUDO tee "$list" >/dev/null
    trap '$SUDO rm -f "$list"' EXIT
    apt_get update
    (cd "$src" && apt-get source --download-only qt6-base)
    $SUDO rm -f "$list"
    trap - EXIT
    apt_get update
    (cd "$src" && dpkg-source -x qt6-base_*.dsc qt6-base >/dev/null)
  fi
  step_end

  step "Qt for Windows (configure, build, install)"
  # OpenGL stays on here: the editor and the tests use this Qt as it is (the windows platform
  # plugin links only the system's opengl32.dll).
  cmake -S "$src/qt6-base" -B "$out/qt-build" "${qt_options[@]}" -DCMAKE_INSTALL_PREFIX="$qt" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DFEATURE_opengl=ON -DFEATURE_opengl_desktop=ON \
    >"$out/qt-configure.log" 2>&1 || { tail -n 40 "$out/qt-configure.log"; exit 1; }
  nice cmake --build "$out/qt-build" --parallel "$jobs" >"$out/qt-build.log" 2>&1 || { tail -n 40 "$out/qt-build.log"; exit 1; }
  cmake --install "$out/qt-build" >/dev/null
  step_end
fi

if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ] || [ ! -f "$deps/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  step "GoogleTest and the JSON library for Windows"
  bash "$here/scripts/windows/deps.sh"
  step_end
fi

step "our programs for Windows"
cmake -S . -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$qt;$gtest;$deps" -DDERGI_GUI=ON >/dev/null
nice cmake --build "$out/build" --parallel "$jobs" --target dergigez dergiduzen dergi
step_end

# The browser that goes onto the CD is one program: linked with a Qt built statically for size
# and for what the browser uses, the MinGW runtime and libstdc++ in it. Started from the disc it
# is one read of about 12 MB instead of nine files of 27 MB. The editor and the tests use the
# shared Qt above. DERGI_QT_STATIC_PREFIX: such a Qt built before.
qt_static="${DERGI_QT_STATIC_PREFIX:-$out/qt-static}"
# The static Qt differs from the shared one in this list: made for size (-Os; Qt puts each
# function and datum of a static build in a section of its own for the linker to drop), without
# OpenGL (the windows platform plugin paints with GDI without it; configure takes OpenGL's
# absence only as INPUT_opengl=no), and without what the browser does not use:
# - image formats: its pictures are drawn by its own code; PNG stays (the styles' and the folder
#   chooser's icons are PNG resources), BMP and XPM stay (the clipboard's bitmaps, the styles'
#   built-in pictures);
# - styles: Fusion goes (Windows gets the Vista style, the Windows style under it);
# - widgets and dialogs it never opens (calendar, date and time edits, MDI, docks, dials, LCD
#   numbers, key sequence edits, wizards, colour and font dialogs, the undo view, column views,
#   graphics view and effects, the text browser, tool boxes, highlighters, command link buttons,
#   splash screens, table and tree widgets, data widget mappers, progress dialogs, the error
#   message dialog, status tips, What's This), style sheets (no window sets one), the rich-text
#   formats it never writes or reads (ODF, Markdown, PDF), the system tray, QMovie, the PPM and
#   XBM readers; input dialogs and table views stay, the Vista style needs them;
# - in Core: the MIME database (the folder chooser shows folders only, whose type it names
#   without it), time zones, the calendars other than the Gregorian, the command-line parser,
#   shared memory and system semaphores, the transpose and concatenate proxy models, the
#   unrolled (fast and large) SHA-3;
# - Qt's test library, FreeType and fontconfig (Windows draws with its own font engines);
# - HarfBuzz: its shaping is for scripts that join or reorder letters; Latin and Turkish letters
#   are drawn glyph by glyph from the font's character map, kerned by the font engine;
# - the drawing and string helpers for SSE3 and later (SSSE3, SSE4, AVX, AVX2, AVX-512, AES,
#   SHA), which Qt picks at run time on processors that have them: SSE2 is what every x86-64
#   processor has, and the browser draws little;
# - gestures (pinch, swipe: no window of the browser handles one) and kinetic scrolling, which
#   rests on them; QPicture, parsing dates from text, session management (the browser keeps
#   nothing to save when Windows logs off); the JIT of the regular expression library
#   (PCRE2_DISABLE_JIT: the folder chooser's name filters are matched by its interpreter).
# Accessibility stays: it is what lets a screen reader (Narrator, NVDA) read the list, the fields
# and the buttons, for 0.26 MB of the program. Link-time optimization of Qt itself is not used:
# MinGW's GCC 12 does not link the browser with it (internal compiler errors, "two or more
# sections", Qt's SIMD assembler macros defined twice), nor can its linker plugin read Qt's
# big-COFF objects.
qt_static_options=(
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_desktop=OFF -DFEATURE_opengl_dynamic=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_pdf=OFF -DFEATURE_movie=OFF
  -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF
  -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_systemtrayicon=OFF -DFEATURE_whatsthis=OFF -DFEATURE_statustip=OFF
  -DFEATURE_style_fusion=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_wizard=OFF
  -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_undoview=OFF
  -DFEATURE_columnview=OFF -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF
  -DFEATURE_textbrowser=OFF -DFEATURE_toolbox=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_splashscreen=OFF -DFEATURE_tablewidget=OFF
  -DFEATURE_treewidget=OFF -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_progressdialog=OFF -DFEATURE_errormessage=OFF -DFEATURE_style_stylesheet=OFF
  -DFEATURE_mimetype=OFF -DFEATURE_timezone=OFF -DFEATURE_jalalicalendar=OFF
  -DFEATURE_islamiccivilcalendar=OFF -DFEATURE_hijricalendar=OFF -DFEATURE_commandlineparser=OFF
  -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF -DFEATURE_sha3_fast=OFF
  -DFEATURE_transposeproxymodel=OFF -DFEATURE_concatenatetablesproxymodel=OFF
  -DFEATURE_testlib=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF
  -DINPUT_harfbuzz=no -DFEATURE_harfbuzz=OFF
  -DFEATURE_sse3=OFF -DFEATURE_ssse3=OFF -DFEATURE_sse4_1=OFF -DFEATURE_sse4_2=OFF -DFEATURE_avx=OFF
  -DFEATURE_f16c=OFF -DFEATURE_avx2=OFF -DFEATURE_avx512f=OFF -DFEATURE_avx512er=OFF
  -DFEATURE_avx512cd=OFF -DFEATURE_avx512pf=OFF -DFEATURE_avx512dq=OFF -DFEATURE_avx512bw=OFF
  -DFEATURE_avx512vl=OFF -DFEATURE_avx512ifma=OFF -DFEATURE_avx512vbmi=OFF -DFEATURE_avx512vbmi2=OFF
  -DFEATURE_vaes=OFF -DFEATURE_aesni=OFF -DFEATURE_shani=OFF
  -DFEATURE_gestures=OFF -DFEATURE_scroller=OFF -DFEATURE_picture=OFF -DFEATURE_datetimeparser=OFF
  -DFEATURE_sessionmanager=OFF -DCMAKE_C_FLAGS=-DPCRE2_DISABLE_JIT
)
# The static Qt built here records the options it was built with; one built with other options
# (an earlier list) is built again. One given by DERGI_QT_STATIC_PREFIX is taken as it is.
static_stamp="$qt_static/dergi-qt-options.txt"
static_options="$(printf '%s\n' "${qt_options[@]}" "${qt_static_options[@]}" | sed "s|$here|.|g")"
if [ -z "${DERGI_QT_STATIC_PREFIX:-}" ] && [ -f "$qt_static/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] &&
  [ "$(cat "$static_stamp" 2>/dev/null)" != "$static_options" ]; then
  echo "== the static Qt in $qt_static was built with other options: building it again"
  rm -rf "$qt_static" "$out/qt-static-build"
fi
if [ ! -f "$qt_static/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
  step "Qt for Windows, static and for size (the CD's browser)"
  [ -n "${src:-}" ] || src="$out/src"
  [ -d "$src/qt6-base" ] || { echo "windows.sh: $src/qt6-base is missing: remove $qt to fetch the source again" >&2; exit 1; }
  cmake -S "$src/qt6-base" -B "$out/qt-static-build" "${qt_options[@]}" "${qt_static_options[@]}" \
    -DCMAKE_INSTALL_PREFIX="$qt_static" \
    >"$out/qt-static-configure.log" 2>&1 || { tail -n 40 "$out/qt-static-configure.log"; exit 1; }
  nice cmake --build "$out/qt-static-build" --parallel "$jobs" >"$out/qt-static-build.log" 2>&1 ||
    { tail -n 40 "$out/qt-static-build.log"; exit 1; }
  cmake --install "$out/qt-static-build" >/dev/null
  printf '%s\n' "$static_options" >"$static_stamp"
  step_end
fi
step "the CD's browser, one program"
# A build folder configured against another static Qt keeps that Qt's paths in its cache: it is
# made afresh.
if [ -f "$out/build-cd/CMakeCache.txt" ] &&
  ! grep -qxF "Qt6_DIR:PATH=$qt_static/lib/cmake/Qt6" "$out/build-cd/CMakeCache.txt"; then
  rm -rf "$out/build-cd"
fi
# Our code is optimized together with Qt's at the link (LTO), each function and datum in a
# section of its own so that the linker drops what nothing calls, the symbols left out (-s).
# The link's LTO runs as one partition: partitioned, MinGW's GCC 12 stops in it with an internal
# compiler error (in binds_to_current_def_p, on the constructors of our classes).
DERGI_WINDOWS_ROOTS="$qt_static" cmake -S . -B "$out/build-cd" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$qt_static" -DDERGI_GUI=ON -DDERGI_TESTS=OFF \
  "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections -flto=auto" \
  "-DCMAKE_EXE_LINKER_FLAGS=-static -flto=auto -flto-partition=one -Wl,--gc-sections -s" >/dev/null
DERGI_WINDOWS_ROOTS="$qt_static" nice cmake --build "$out/build-cd" --parallel "$jobs" --target dergigez
step_end

step "dist (the cover CD's folder) and zip"
dist="$out/dist"
rm -rf "$dist" "$out/dergi-windows.zip"
mkdir -p "$dist/platforms" "$dist/styles"
cp "$out/build-cd/browser/dergigez.exe" "$out/build/editor/dergiduzen.exe" "$out/build/tools/dergi/dergi.exe" "$dist/"
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$dist/"
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
if [ -f "$qt/plugins/styles/qwindowsvistastyle.dll" ]; then
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
else
  rmdir "$dist/styles"
fi
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found="$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")"
  [ -f "$found" ] || found="/usr/x86_64-w64-mingw32/lib/$dll"
  cp "$found" "$dist/"
done
find "$dist" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
# Started from the CD, Windows copies each marked image in one read instead of paging it in.
find "$dist" -name '*.exe' -o -name '*.dll' | xargs bash "$here/scripts/windows/run-from-swap.sh" mark
# Qt's own texts in Turkish (the folder chooser's columns and places), loaded from translations\
# beside the programs: Debian's translation of the very Qt release built above, only the parts
# our windows can show (read whole at every start from the disc).
qm=/usr/share/qt6/translations/qtbase_tr.qm
[ -f "$qm" ] || { echo "windows.sh: $qm is missing (Debian package qt6-translations-l10n)" >&2; exit 1; }
mkdir -p "$dist/translations"
bash "$here/scripts/windows/qt-translation.sh" "$qm" "$dist/translations/qtbase_tr.qm"
# The disc's own files: the read-me (UTF-8 with a byte-order mark, CR LF) and the autorun entry
# that offers to start the browser when the disc is inserted.
cp "$here/scripts/windows/OKUBENI.txt" "$here/scripts/windows/autorun.inf" "$dist/"
bash "$here/scripts/windows/check-cd-files.sh" --dist "$dist"
# The catalogue as a web site (katalog/, dergi html), for readers without Windows: made from the
# catalogue folder DERGI_CD_CATALOGUE when given, else from the demo catalogue, with the tool of a
# native build: one of its own in build/windows/linux (not scripts/test.sh's build/release), so
# that both scripts can run at once.
cmake -S . -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDERGI_GUI=OFF -DDERGI_TESTS=OFF >/dev/null
nice cmake --build "$out/linux" --parallel "$jobs" --target dergi >/dev/null
linux="$out/linux/tools/dergi/dergi"
site_catalogue="${DERGI_CD_CATALOGUE:-$out/demo-katalog}"
if [ -z "${DERGI_CD_CATALOGUE:-}" ]; then
  rm -rf "$site_catalogue"
  bash "$here/scripts/demo-catalogue.sh" "$linux" "$site_catalogue" >/dev/null
fi
"$linux" html "$site_catalogue" "$dist/katalog"
(cd "$dist" && zip -qr -9 "$out/dergi-windows.zip" .)
(cd "$dist" && find . -type f | sort | xargs ls -l | awk '{printf "%10d  %s\n", $5, $9}')
echo "dist: $(du -sh "$dist" | cut -f1), zip: $(du -h "$out/dergi-windows.zip" | cut -f1)"
step_end

if [ "$run_tests" -eq 1 ]; then
  step "files cross both ways (Windows dergi.exe and the Linux build)"
  windows() { bash "$here/scripts/wine-run.sh" "$dist/dergi.exe" "$@" 2>/dev/null; }
  cross="$out/cross"
  rm -rf "$cross" && mkdir -p "$cross"
  (
    cd "$cross"
    windows create "Özel Sayı.mdb"
    windows add "Özel Sayı.mdb" "Program Sayısı" "Türkçe açıklama: ğüşıöç İ"
    "$linux" create "Linux Sayı.mdb"
    "$linux" add "Linux Sayı.mdb" "Işık Oyunu" "çok güzel"
    for f in "Özel Sayı.mdb" "Linux Sayı.mdb"; do
      "$linux" dump "$f" >linux.json
      windows dump "$f" >windows.json
      cmp linux.json windows.json
      "$linux" check "$f" >/dev/null
      mdb-export "$f" tbldata
      NODE_PATH="$here/build/node/node_modules" node "$here/../shared/tools/mdbreader-dump.cjs" "$f" >/dev/null
      echo "$f: the same dump from both builds, read by mdbtools and mdb-reader"
    done
    # Output into a full device is lost: dergi.exe says so and fails, as the Linux build does.
    full() {
      status=0
      bash "$here/scripts/wine-run.sh" "$dist/dergi.exe" "$@" >/dev/full 2>full.err || status=$?
      if [ "$status" -ne 1 ] || ! grep -q "^dergi: write error on standard output: " full.err; then
        echo "dergi.exe $* >/dev/full: status $status, $(cat full.err)" >&2
        exit 1
      fi
    }
    full --help
    full --version
    full dump "Özel Sayı.mdb"
    full list .
    echo "dergi.exe: a failed write of its output is reported ($(head -n1 full.err))"
  )
  step_end
  step "the CD's browser is one program"
  if x86_64-w64-mingw32-objdump -p "$dist/dergigez.exe" | grep -iE "DLL Name: (Qt6|libstdc|libgcc|libwinpthread)"; then
    echo "windows.sh: dist/dergigez.exe needs the DLLs above" >&2
    exit 1
  fi
  echo "dergigez.exe: $(stat -c %s "$dist/dergigez.exe") bytes, no DLL of its own"
  step_end
  step "every image of the CD marked to run from the swap file"
  find "$dist" -name '*.exe' -o -name '*.dll' | xargs bash "$here/scripts/windows/run-from-swap.sh" check
  echo "$(find "$dist" -name '*.exe' -o -name '*.dll' | wc -l) images marked"
  step_end
  step "tests under Wine"
  bash "$here/scripts/wine-tests.sh" "$out/build" --gui
  step_end
fi

echo "== times"
cat "$times"
