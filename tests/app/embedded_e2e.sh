#!/usr/bin/env bash
# The embedded mode end to end, under Xvfb: a real host window, the program started inside it
# with "exportar" and the host's id, and a person at the keyboard played by xdotool.
#
#   embedded_e2e.sh CASE PROGRAM HOST_PROGRAM EXAMPLES_DIR
#
# CASE: cancel  - the file dialog is cancelled: "No existe archivo", Transformado=-1, the end.
#       import  - the example school is chosen: tables, Transformado=1, the end after
#                 "Proceso finalizado" is confirmed.
#       host    - the level table is missing: the window stays inside the host, follows its
#                 size, takes the keyboard, and ends with the host (Transformado=0).
#       badid   - an id that names no window: a message and an end, nothing written.
set -euo pipefail

# shellcheck source=../support/desktop_session.sh
. "$(dirname "$0")/../support/desktop_session.sh"
case_arguments "$@"
shot_name=app-$case_name
begin_session

# Presses a key until the window named $1 is gone (a completion list may take the first press).
press_until_gone() {
  local name=$1 key=$2
  for _ in 1 2 3 4 5; do
    has_visible_window "$name" || return 0
    xdotool key "$key"
    sleep 0.5
  done
  has_visible_window "$name" && fail "\"$name\" does not close with $key"
  return 0
}

main_window_id() {
  xwininfo -children -id "0x$host_id" 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "Exportar e importar datos entre Horadex y Aulexa".*/\1/p' |
    head -1
}
is_child_of_host() { [ -n "$(main_window_id)" ]; }

# The program's directory is a copy of the program: Horadex.ini and NIVELEX.DBF lie beside it.
mkdir -p "$scratch/programa" "$scratch/htemp" "$scratch/datos" "$scratch/runtime"
chmod 700 "$scratch/runtime"
cp "$program" "$scratch/programa/TransHoradexAulexa"
cp "$examples/centro-ejemplo.xml" "$scratch/datos/"
[ "$case_name" = host ] || cp "$examples/NIVELEX.DBF" "$scratch/programa/"
export HORADEX_WORKDIR="$scratch/htemp"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset QT_QPA_PLATFORM

"$host_program" 800 500 >"$scratch/host.id" &
host_pid=$!
wait_for 10 "the host window" test -s "$scratch/host.id"
host_id=$(head -1 "$scratch/host.id")

if [ "$case_name" = badid ]; then
  "$scratch/programa/TransHoradexAulexa" exportar FFFFFFF &
  app_pid=$!
  wait_for 20 "the message" has_visible_window TransHoradexAulexa
  press_until_gone TransHoradexAulexa Return
  wait_for_end
  [ "$exit_code" -ne 0 ] || fail "the program ended with 0 after a wrong id"
  [ ! -e "$scratch/programa/Horadex.ini" ] || fail "Horadex.ini was written"
  echo "PASS ($case_name)"
  exit 0
fi

"$scratch/programa/TransHoradexAulexa" exportar "$host_id" &
app_pid=$!

# The file dialog comes first, above the host; the main window already lives inside the host.
wait_for 20 "the file dialog" has_visible_window "Archivo XML"
wait_for 5 "the main window inside the host" is_child_of_host
dialog=$(visible_window "Archivo XML")
xprop -id "$dialog" WM_TRANSIENT_FOR | grep -qi "0x$host_id" ||
  fail "the file dialog is not kept above the host: $(xprop -id "$dialog" WM_TRANSIENT_FOR)"

case "$case_name" in
  cancel)
    xdotool key Escape
    wait_for 10 "\"No existe archivo\"" has_visible_window TransHoradexAulexa
    press_until_gone TransHoradexAulexa Return
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini -1
    ;;

  import)
    xdotool type --delay 5 "$scratch/datos/centro-ejemplo.xml"
    press_until_gone "Archivo XML" Return
    # Two templates: the dialog asks; Enter takes the first.
    wait_for 20 "the template dialog" has_visible_window "Plantillas Horarias"
    press_until_gone "Plantillas Horarias" Return
    wait_for 30 "\"Proceso finalizado\"" has_visible_window TransHoradexAulexa
    press_until_gone TransHoradexAulexa Return
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini 1
    for table in ASIGNOMT PROFT AULAT CURSOST GRUPOST ASIGT DIASHORAST PERIODOS; do
      [ -f "$scratch/htemp/$table.DBF" ] || fail "$table.DBF was not written"
    done
    ;;

  host)
    xdotool type --delay 5 "$scratch/datos/centro-ejemplo.xml"
    press_until_gone "Archivo XML" Return
    wait_for 10 "the level table's message" has_visible_window TransHoradexAulexa
    press_until_gone TransHoradexAulexa Return
    # The window is drawn inside the host, at its top-left, with its size.
    window=$(main_window_id)
    viewable() { xwininfo -id "$window" | grep -q "Map State: IsViewable"; }
    wait_for 10 "the main window to show" viewable
    geometry() { xwininfo -id "$window" | awk '/Relative upper-left X/{x=$NF} /Relative upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x","y" "w"x"h}'; }
    [ "$(geometry)" = "0,0 800x500" ] || fail "the window lies at $(geometry) in the host"
    xdotool windowsize "0x$host_id" 900 600
    follows() { [ "$(geometry)" = "0,0 900x600" ]; }
    wait_for 10 "the window to follow the host's size" follows
    # The keyboard reaches the embedded window: F1 opens the help.
    focused() { [ "$(printf '0x%x' "$(xdotool getwindowfocus)")" = "$window" ]; }
    wait_for 10 "the keyboard focus" focused
    xdotool key F1
    wait_for 10 "the help window" has_visible_window "Ayuda de TransHoradexAulexa"
    # The host goes: the program ends too, leaving its outcome.
    kill "$host_pid"
    wait "$host_pid" 2>/dev/null || true
    host_pid=""
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini 0
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($case_name)"
