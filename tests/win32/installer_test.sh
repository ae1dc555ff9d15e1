#!/usr/bin/env bash
# The Windows installer under Wine (and Xvfb): installed silently into a fresh folder that already
# holds a level table of the school's, the installed program run, then the uninstaller; and once
# more into an empty folder, which the uninstaller leaves as it found it.
#
#   installer_test.sh SETUP HOST_PROGRAM WINEPREFIX
set -euo pipefail

setup=$1
host_program=$2
# shellcheck source=../support/desktop_session.sh
. "$(dirname "$0")/../support/desktop_session.sh"
test_name=installer
wine_session "$3"

if [ ! -f "$setup" ]; then
  echo "SKIP: no $setup (tools/build-windows.sh makes it)"
  exit 77
fi

begin_session

start_menu() { find "$WINEPREFIX/drive_c/users" -path "*Start Menu/Programs/TransHoradexAulexa/$1" 2>/dev/null | head -1; }
installed=(TransHoradexAulexa.exe horadex-aulexa.exe AULEXA.chm NIVELEX-EJEMPLO.txt
           help/index.html help/ventana_principal.html Desinstalar.exe)

install() {
  timeout 120 wine "$setup" /S "/D=$(windows_path "$1")"
  for file in "${installed[@]}"; do
    [ -f "$1/$file" ] || fail "$file was not installed into $1"
  done
  [ -n "$(start_menu TransHoradexAulexa.lnk)" ] || fail "no Start-menu entry"
}

uninstall() {
  # The uninstaller copies itself away and returns at once; its work follows.
  timeout 60 wine "$1/Desinstalar.exe" /S
  gone() { [ ! -e "$1/TransHoradexAulexa.exe" ] && [ ! -e "$1/Desinstalar.exe" ]; }
  wait_for 60 "the uninstaller" gone "$1"
  for file in "${installed[@]}"; do
    [ ! -e "$1/$file" ] || fail "the uninstaller left $file"
  done
  [ -z "$(start_menu TransHoradexAulexa.lnk)" ] || fail "the uninstaller left the Start-menu entry"
}

# A folder that holds the school's own level table.
school=$scratch/con-tabla
mkdir -p "$school"
printf 'tabla de niveles del centro' > "$school/NIVELEX.DBF"
install "$school"
[ "$(cat "$school/NIVELEX.DBF")" = "tabla de niveles del centro" ] ||
  fail "the installer replaced the school's NIVELEX.DBF"

# The installed program runs: its main window opens and closes.
wine "$school/TransHoradexAulexa.exe" &
app_pid=$!
wait_for 60 "the installed program's window" \
  shows "Exportar e importar datos entre Horadex y Aulexa" Salir
helper close-window "Exportar e importar datos entre Horadex y Aulexa"
wait_for_end
[ "$exit_code" -eq 0 ] || fail "the installed program ended with $exit_code"

printf '[Transformadores]\r\nTransformado=1\r\n' > "$school/Horadex.ini"
uninstall "$school"
[ "$(cat "$school/NIVELEX.DBF")" = "tabla de niveles del centro" ] ||
  fail "the uninstaller took the school's NIVELEX.DBF"
[ -f "$school/Horadex.ini" ] || fail "the uninstaller took Horadex.ini"

# An empty folder: the example level table comes in, and everything goes out again.
fresh=$scratch/nueva
install "$fresh"
cmp -s "$fresh/NIVELEX.DBF" "$(dirname "$setup")/TransHoradexAulexa/NIVELEX.DBF" ||
  fail "the example NIVELEX.DBF was not installed"
uninstall "$fresh"
[ ! -e "$fresh" ] || fail "the uninstaller left $(ls -A "$fresh")"
echo "PASS (installer)"
