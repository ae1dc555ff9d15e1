#!/usr/bin/env bash
# The Windows programs, cross-built on Debian with MinGW-w64 and statically linked.
#   bash tools/build-windows.sh [x86_64|i686] [CMAKE_OPTION...]
# x86_64 (the default) builds into build-windows/, where ctest runs the tests under Wine, and lays
# out the release: build-windows/dist/TransHoradexAulexa/ (cmake --install) and
# build-windows/dist/TransHoradexAulexa-windows-x64.zip. i686 builds the 32-bit programs into
# build-windows-i686/; this machine cannot run them. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-x86_64}
[ $# -eq 0 ] || shift
case $arch in
  x86_64) build=build-windows ;;
  i686) build=build-windows-i686 ;;
  *) echo "Uso: bash tools/build-windows.sh [x86_64|i686] [OPCIÓN_DE_CMAKE...]" >&2; exit 2 ;;
esac

# Debian's pugixml sources, downloaded once (the folder is a cache; it is never committed).
pugixml=$(bash tools/third-party-sources.sh build-windows/third-party)
cmake -B "$build" --toolchain cmake/mingw-w64-$arch.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTHA_PUGIXML_SOURCE_DIR="$pugixml" "$@"
cmake --build "$build" -j"$(nproc)"

if [ "$arch" = x86_64 ]; then
  dist="$build/dist"
  rm -rf "$dist"
  cmake --install "$build" --strip --prefix "$dist/TransHoradexAulexa"
  (cd "$dist" && cmake -E tar cf TransHoradexAulexa-windows-x64.zip --format=zip TransHoradexAulexa)
  # Only the system's own DLLs: nothing of the compiler's or ours needs to travel with the .exe.
  for program in "$dist"/TransHoradexAulexa/*.exe; do
    x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
      while read -r dll; do
        case ${dll,,} in
          kernel32.dll | msvcrt.dll | user32.dll | shell32.dll | advapi32.dll | ws2_32.dll) ;;
          gdi32.dll | comctl32.dll | comdlg32.dll | msimg32.dll | hhctrl.ocx) ;;  # the desktop program's windows and help
          *) echo "$program needs $dll" >&2; exit 1 ;;
        esac
      done
  done
  echo "Windows: $dist/TransHoradexAulexa-windows-x64.zip"
  bash tools/windows-installer.sh "$build"
fi
