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

# shellcheck source=../tests/support/desktop_session.sh
. tests/support/desktop_session.sh
test_name=screenshots-windows
run_under_xvfb "$build"
wine_session "$build/wineprefix-desktop"
begin_session
host_program=$build/tha_win32_test_host.exe

mkdir -p "$scratch/programa" docs
cp "$build/TransHoradexAulexa.exe" "$build/AULEXA.chm" examples/NIVELEX.DBF "$scratch/programa/"
cp examples/centro-ejemplo.xml "$scratch/"
# The working directory where Horadex keeps it, C:\HTEMP, in the build's own Wine prefix.
unset HORADEX_WORKDIR
htemp="$WINEPREFIX/drive_c/HTEMP"
[ ! -e "$htemp" ] || { echo "screenshots-windows.sh: $htemp is in the way" >&2; exit 1; }
mkdir "$htemp"
trap 'cleanup; rm -rf "$htemp"' EXIT

main_window="Exportar e importar datos entre Horadex y Aulexa"
wine "$scratch/programa/TransHoradexAulexa.exe" &
app_pid=$!
wait_for 30 "the main window" shows "$main_window" Salir
shoot "$(visible_window "$main_window")" "$root/docs/windows-main-window.png"

# The import of the example school, which has two templates: its button has the keyboard.
press "$main_window" space
wait_for 30 "the file dialog" shown "Archivo XML"
type_into "Archivo XML" "$(windows_path "$scratch/centro-ejemplo.xml")"
press_until_closed "Archivo XML" Return
wait_for 30 "the template dialog" shows "Plantillas Horarias" Continuar
shoot "$(visible_window "Plantillas Horarias")" "$root/docs/windows-plantillas.png"
press "Plantillas Horarias" Return
wait_for 30 "the end of the import" shows TransHoradexAulexa "Proceso finalizado"
# Its report: "Mostrar detalles" comes before "Aceptar".
press TransHoradexAulexa shift+Tab
press TransHoradexAulexa space
sleep 1
shoot "$(visible_window TransHoradexAulexa)" "$root/docs/windows-proceso-finalizado.png"
