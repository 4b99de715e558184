#!/usr/bin/env bash
# Installs what building and testing the catalogue needs on a fresh Debian 12 machine.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev xvfb xauth fonts-liberation fonts-dejavu-core
  mdbtools mdbtools-dev xdotool x11-apps x11-utils netpbm openbox
  qt6-translations-l10n qt6-svg-dev
  desktop-file-utils appstream man-db lintian dpkg-dev file
  g++-mingw-w64-x86-64-posix wine wine64
  default-jdk-headless libcommons-lang3-java libcommons-logging-java
  chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (its npm then ships with it).
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Under the same lock file as windows.sh's installs, so that concurrent installs wait.
  $SUDO flock /tmp/apt.lock apt-get update
  $SUDO flock /tmp/apt.lock apt-get install -y --no-install-recommends "${missing[@]}"
fi
# mdb-reader, the second independent reader the interop tests compare against.
here="$(cd "$(dirname "$0")/.." && pwd)"
# One npm at a time in build/node: scripts/test.sh and scripts/windows.sh started together in a
# fresh clone ran two installs into it at once, and one failed.
mkdir -p "$here/build"
exec 9>"$here/build/node.lock"
flock 9
if [ ! -f "$here/build/node/node_modules/mdb-reader/package.json" ]; then
  mkdir -p "$here/build/node"
  npm install --silent --no-audit --no-fund --prefix "$here/build/node" mdb-reader@3.2.0
fi
# puppeteer-core drives Debian's chromium in the web site's tests (it downloads no browser).
if [ ! -f "$here/build/node/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$here/build/node"
  npm install --silent --no-audit --no-fund --prefix "$here/build/node" puppeteer-core@26.3.0
fi
