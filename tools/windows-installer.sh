#!/usr/bin/env bash
# The Windows installer, from the program directory that cmake --install laid out:
#   bash tools/windows-installer.sh BUILD_DIR
# reads BUILD_DIR/dist/TransHoradexAulexa/ and writes BUILD_DIR/dist/TransHoradexAulexa-setup.exe
# (NSIS, 64-bit Unicode stub).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?the Windows build directory}" && pwd)
source_dir="$build/dist/TransHoradexAulexa"
[ -f "$source_dir/TransHoradexAulexa.exe" ] || {
  echo "windows-installer.sh: no $source_dir/TransHoradexAulexa.exe (cmake --install first)" >&2
  exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
makensis -V2 -DSOURCE="$source_dir" -DOUTFILE="$build/dist/TransHoradexAulexa-setup.exe" \
  -DICON="$build/win32/transhoradexaulexa.ico" -DVERSION="${version:-1.0.0}" \
  win32/installer/TransHoradexAulexa.nsi
echo "Windows installer: $build/dist/TransHoradexAulexa-setup.exe"
