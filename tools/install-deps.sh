#!/usr/bin/env bash
# Installs the Debian packages the project needs.
#   install-deps.sh main   what the main job needs: build and run both programs
#   install-deps.sh test   that and what the tests need (the default)
set -euo pipefail
profile=${1:-test}
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

main_packages=(
  build-essential g++ cmake make ca-certificates pkg-config
  libpugixml-dev
  qt6-base-dev qt6-translations-l10n libxcb1-dev fonts-liberation
)
test_packages=(
  clang libclang-rt-dev llvm
  libgtest-dev libgmock-dev
  python3 python3-dbfread python3-dbf
  xvfb xauth xdotool x11-utils desktop-file-utils git
  # The Windows build, its tests under Wine, its help file, icon and installer.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine googletest dpkg-dev
  fp-utils librsvg2-bin icoutils nsis imagemagick
)
case "$profile" in
  main) packages=("${main_packages[@]}") ;;
  test) packages=("${main_packages[@]}" "${test_packages[@]}") ;;
  *) echo "install-deps.sh: main or test, not '$profile'" >&2; exit 2 ;;
esac

$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"
