#!/usr/bin/env bash
# Screenshots of the desktop program's two windows for the README, taken from the real program
# under Xvfb: docs/main-window.png (the main window) and docs/plantillas.png (the template
# dialog, as the import of the example school shows it).
#
#   bash tools/screenshots.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

need=()
for tool in xvfb-run:xvfb xauth:xauth xdotool:xdotool import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need+=("${tool##*:}")
done
if [ "${#need[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
if [ ! -x "$build/TransHoradexAulexa" ]; then
  cmake -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target TransHoradexAulexa -j"$(nproc)"
fi
mkdir -p docs

if [ -z "${THA_SCREENSHOTS_UNDER_XVFB:-}" ]; then
  THA_SCREENSHOTS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

scratch=$(mktemp -d)
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

wait_for_window() {
  local name=$1
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "screenshots: no window \"$name\"" >&2
  return 1
}

# Lets the window finish painting before it is taken.
shoot() {
  sleep 0.5
  import -window "$1" "$2"
  echo "$2"
}

mkdir -p "$scratch/programa" "$scratch/htemp" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$build/TransHoradexAulexa" "$scratch/programa/"
cp -r "$build/help" "$scratch/programa/" 2>/dev/null || true
cp examples/NIVELEX.DBF "$scratch/programa/"
cp examples/centro-ejemplo.xml "$scratch/"
export HORADEX_WORKDIR="$scratch/htemp" XDG_RUNTIME_DIR="$scratch/runtime"
unset QT_QPA_PLATFORM

"$scratch/programa/TransHoradexAulexa" &
app_pid=$!
main=$(wait_for_window "Exportar e importar datos entre Horadex y Aulexa")
shoot "$main" "$root/docs/main-window.png"

# The import of the example school, which has two templates, up to the template dialog.
xdotool mousemove --window "$main" 141 132 click 1
wait_for_window "Archivo XML" >/dev/null
xdotool type --delay 5 "$scratch/centro-ejemplo.xml"
for _ in 1 2 3; do
  xdotool search --onlyvisible --name "^Archivo XML\$" >/dev/null 2>&1 || break
  xdotool key Return
  sleep 0.5
done
dialog=$(wait_for_window "Plantillas Horarias")
shoot "$dialog" "$root/docs/plantillas.png"
