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

# shellcheck source=../tests/support/desktop_session.sh
. tests/support/desktop_session.sh
test_name=screenshots
run_under_xvfb "$build"
begin_session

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
main=$(wait_for_window 10 "Exportar e importar datos entre Horadex y Aulexa")
shoot "$main" "$root/docs/main-window.png"

# The import of the example school, which has two templates, up to the template dialog.
xdotool mousemove --window "$main" 141 132 click 1
wait_for 10 "the file dialog" has_visible_window "Archivo XML"
xdotool type --delay 5 "$scratch/centro-ejemplo.xml"
for _ in 1 2 3; do
  has_visible_window "Archivo XML" || break
  xdotool key Return
  sleep 0.5
done
dialog=$(wait_for_window 10 "Plantillas Horarias")
shoot "$dialog" "$root/docs/plantillas.png"
