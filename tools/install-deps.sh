#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential g++ cmake make ca-certificates \
  clang libclang-rt-dev llvm \
  libpugixml-dev libgtest-dev libgmock-dev \
  python3 python3-dbfread python3-dbf \
  qt6-base-dev qt6-translations-l10n libxcb1-dev pkg-config fonts-liberation \
  xvfb xauth xdotool x11-utils desktop-file-utils \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine googletest dpkg-dev
