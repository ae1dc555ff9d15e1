#!/usr/bin/env bash
# The Windows installer under Wine (and Xvfb): installed silently into a fresh folder that already
# holds a level table of the school's, the installed program run, then the uninstaller; and once
# more into an empty folder, which the uninstaller leaves as it found it.
#
#   installer_test.sh SETUP HOST_PROGRAM WINEPREFIX
set -euo pipefail

setup=$1
host_program=$2
export WINEPREFIX=$3
export WINEDEBUG=-all
# No menu entries of Wine's own on the build machine, and no Gecko or Mono installer.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree="
# A Wine server of this test's own, ended with it: Wine's desktop opens on the X display of the
# Wine server's first window, so a server left by an earlier test would draw elsewhere.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true

if [ ! -f "$setup" ]; then
  echo "SKIP: no $setup (tools/build-windows.sh makes it)"
  exit 77
fi

scratch=$(mktemp -d)
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL (installer): $*" >&2
  exit 1
}

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.3
  done
}

windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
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
  sh -c "wine '$host_program' texts 'Exportar e importar datos entre Horadex y Aulexa' | grep -q Salir"
wine "$host_program" close-window "Exportar e importar datos entre Horadex y Aulexa"
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 30 "the installed program to end" ended
wait "$app_pid" || fail "the installed program ended with $?"
app_pid=""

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
