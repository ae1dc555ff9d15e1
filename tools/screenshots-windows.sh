#!/usr/bin/env bash
# Screenshots of the Windows program's windows for the README, taken from the real program under
# Xvfb and Wine: docs/windows-main-window.png, docs/windows-plantillas.png (the template dialog of
# the example school's import) and docs/windows-proceso-finalizado.png (the end of that import,
# with its report open).
#
#   bash tools/screenshots-windows.sh [BUILD_DIR]      (default: build-windows, as
#                                                       tools/build-windows.sh leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build-windows}" && pwd)
[ -f "$build/TransHoradexAulexa.exe" ] || { echo "screenshots-windows.sh: build first (bash tools/build-windows.sh)" >&2; exit 1; }

if [ -z "${THA_SCREENSHOTS_UNDER_XVFB:-}" ]; then
  THA_SCREENSHOTS_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi
export WINEPREFIX="$build/wineprefix-desktop" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree="

scratch=$(mktemp -d)
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
shown() { wine "$build/tha_win32_test_host.exe" texts "$1" 2>/dev/null | tr -d '\r' | grep -q "$2"; }
wait_until_shown() {
  for _ in $(seq 100); do
    shown "$1" "$2" && { xdotool search --onlyvisible --name "^$1\$" | head -1; return 0; }
    sleep 0.3
  done
  echo "screenshots-windows.sh: no window \"$1\"" >&2
  return 1
}
key() { xdotool windowfocus --sync "$1" || true; xdotool key --window "$1" "$2"; }
shoot() {
  sleep 1
  import -window "$1" "$2"
  echo "$2"
}

mkdir -p "$scratch/programa" docs
cp "$build/TransHoradexAulexa.exe" "$build/AULEXA.chm" examples/NIVELEX.DBF "$scratch/programa/"
cp examples/centro-ejemplo.xml "$scratch/"
# The working directory where Horadex keeps it, C:\HTEMP, in the build's own Wine prefix.
unset HORADEX_WORKDIR
htemp="$WINEPREFIX/drive_c/HTEMP"
[ ! -e "$htemp" ] || { echo "screenshots-windows.sh: $htemp is in the way" >&2; exit 1; }
mkdir "$htemp"
trap 'cleanup; rm -rf "$htemp"' EXIT

wine "$scratch/programa/TransHoradexAulexa.exe" &
app_pid=$!
main=$(wait_until_shown "Exportar e importar datos entre Horadex y Aulexa" Salir)
shoot "$main" "$root/docs/windows-main-window.png"

# The import of the example school, which has two templates: its button has the keyboard.
key "$main" space
dialog=$(wait_until_shown "Archivo XML" "")
xdotool windowfocus --sync "$dialog" || true
xdotool type --window "$dialog" --delay 10 "$(windows_path "$scratch/centro-ejemplo.xml")"
key "$dialog" Return
plantillas=$(wait_until_shown "Plantillas Horarias" Continuar) || {
  key "$dialog" Return
  plantillas=$(wait_until_shown "Plantillas Horarias" Continuar)
}
shoot "$plantillas" "$root/docs/windows-plantillas.png"
key "$plantillas" Return
done_box=$(wait_until_shown TransHoradexAulexa "Proceso finalizado")
# Its report: "Mostrar detalles" comes before "Aceptar".
key "$done_box" shift+Tab
key "$done_box" space
sleep 1
shoot "$done_box" "$root/docs/windows-proceso-finalizado.png"
