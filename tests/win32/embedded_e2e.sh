#!/usr/bin/env bash
# The Windows program's embedded mode end to end, under Xvfb and Wine: a host window of the tests'
# own, the program started inside it with "exportar" and the host's handle, and a person at the
# keyboard played by xdotool.
#
#   embedded_e2e.sh CASE PROGRAM HOST_PROGRAM EXAMPLES_DIR WINEPREFIX
#
# CASE: cancel  - the file dialog is cancelled: "No existe archivo", Transformado=-1, the end.
#       import  - the example school: a code that names no template is refused and the dialog
#                 stays; then the tables, "Proceso finalizado", Transformado=1, the end.
#       host    - the level table is missing: the window stays, drawn over the host's client
#                 area, follows its moves and size, answers F1 with the help viewer (its page
#                 stays blank without Wine's Gecko: the window is checked, not the text), and
#                 ends with the host (Transformado=0).
#       child   - the same as a child window of the host, as on Windows itself.
#       ini     - Horadex.ini cannot be written: "Unable to write to" its full path, the window
#                 stays; once it can be written, the close writes it.
#       badid   - a handle that names no window: a message and an end, nothing written.
set -euo pipefail

# shellcheck source=../support/desktop_session.sh
. "$(dirname "$0")/../support/desktop_session.sh"
case_arguments "$@"
shot_name=win32-$case_name
wine_session "$5"
begin_session

# Waits for the window $1 to show $2 (as shows takes it), then presses Return until it shows it
# no more.
confirm() {
  local title=$1 text=$2 how=${3:--E}
  wait_for 30 "\"$title\" with \"$text\"" shows "$title" "$text" "$how"
  for _ in 1 2 3 4 5; do
    shows "$title" "$text" "$how" || return 0
    press "$title" Return
    sleep 1
  done
  shows "$title" "$text" "$how" && fail "\"$title\" with \"$text\" does not close with Return"
  return 0
}

where() { helper where "$host_id"; }
# The screen's colour at X, Y as RRGGBB.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}
# Whether RRGGBB $1 lies within a few steps of RRGGBB $2 on every channel.
near() {
  local a=$1 b=$2 i
  for i in 0 2 4; do
    local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
    [ "${d#-}" -le 24 ] || return 1
  done
}

mkdir -p "$scratch/programa" "$scratch/htemp" "$scratch/datos"
cp "$program" "$scratch/programa/TransHoradexAulexa.exe"
cp "$(dirname "$program")/AULEXA.chm" "$scratch/programa/"
cp "$examples/centro-ejemplo.xml" "$scratch/datos/"
[ "$case_name" = host ] || [ "$case_name" = child ] || cp "$examples/NIVELEX.DBF" "$scratch/programa/"
HORADEX_WORKDIR=$(windows_path "$scratch/htemp")
export HORADEX_WORKDIR
if [ "$case_name" = child ]; then export TRANSHORADEXAULEXA_EMBEDDING=child; fi

wine "$host_program" host 800 500 >"$scratch/host.id" 2>/dev/null &
host_pid=$!
wait_for 60 "the host window" grep -q . "$scratch/host.id"
host_id=$(head -1 "$scratch/host.id" | tr -d '\r')

if [ "$case_name" = badid ]; then
  wine "$scratch/programa/TransHoradexAulexa.exe" exportar FFFFFFF &
  app_pid=$!
  confirm TransHoradexAulexa 'No existe la ventana \$FFFFFFF '
  wait_for_end
  [ "$exit_code" -ne 0 ] || fail "the program ended with 0 after a wrong handle"
  [ ! -e "$scratch/programa/Horadex.ini" ] || fail "Horadex.ini was written"
  echo "PASS ($case_name)"
  exit 0
fi

if [ "$case_name" = ini ]; then mkdir "$scratch/programa/Horadex.ini"; fi

wine "$scratch/programa/TransHoradexAulexa.exe" exportar "$host_id" &
app_pid=$!

# The file dialog comes first; the main window already lives in the host, not yet shown.
wait_for 40 "the file dialog" has_visible_window "Archivo XML"
expected_kind=overlay
[ "$case_name" = child ] && expected_kind=child
place=$(where)
[[ "$place" == "$expected_kind 0,0 800x500 hidden borderless host 800x500 "* ]] ||
  fail "the main window lies so in the host: $place"

choose_example() {
  type_into "Archivo XML" "$(windows_path "$scratch/datos/centro-ejemplo.xml")"
  press_until_closed "Archivo XML" Return
}

# The window stays in the host after the level table's message: drawn there, following it.
stays_in_host() {
  wait_for 20 "the main window to show" sh -c "wine '$host_program' where $host_id | grep -q visible"
  place=$(where)
  [[ "$place" == "$expected_kind 0,0 800x500 visible borderless host 800x500 "* ]] ||
    fail "the main window lies so in the host: $place"
  helper resize "$host_id" 900 600
  follows() { where | grep -q "^$expected_kind 0,0 900x600 visible"; }
  wait_for 10 "the window to follow the host's size" follows
}

case "$case_name" in
  cancel)
    press "Archivo XML" Escape
    confirm TransHoradexAulexa "^No existe archivo$"
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini -1
    ;;

  import)
    choose_example
    # Two templates: the dialog asks. A code the file does not have is refused.
    wait_for 30 "the template dialog" has_visible_window "Plantillas Horarias"
    press "Plantillas Horarias" Tab
    press "Plantillas Horarias" ctrl+a
    type_into "Plantillas Horarias" "999"
    press "Plantillas Horarias" Return
    confirm TransHoradexAulexa "'999'.*301, 302"
    shown "Plantillas Horarias" || fail "the template dialog closed on a wrong code"
    press "Plantillas Horarias" ctrl+a
    type_into "Plantillas Horarias" "301"
    press_until_closed "Plantillas Horarias" Return
    confirm TransHoradexAulexa "^Proceso finalizado"
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini 1
    for table in ASIGNOMT PROFT AULAT CURSOST GRUPOST ASIGT DIASHORAST PERIODOS; do
      [ -f "$scratch/htemp/$table.DBF" ] || fail "$table.DBF was not written"
    done
    ;;

  host | child)
    choose_example
    confirm TransHoradexAulexa "NIVELEX.DBF No encontrado"
    stays_in_host
    if [ "$case_name" = host ]; then
      # Drawn where the host's client area is: the top of the left panel, orange-yellow.
      read -r x y < <(where | sed -n 's/.* at \([0-9-]*\),\([0-9-]*\)$/\1 \2/p')
      colour=$(pixel $((x + 20)) $((y + 2)))
      near "$colour" F9D37D || fail "the host's client area shows #$colour, not the window"
      helper move "$host_id" 120 90
      moved() { where | grep -q "^overlay 0,0 900x600 visible"; }
      wait_for 10 "the window to follow the host's move" moved
      read -r x y < <(where | sed -n 's/.* at \([0-9-]*\),\([0-9-]*\)$/\1 \2/p')
      [ "$x,$y" != "0,0" ] || fail "the host did not move"
      sleep 0.5
      colour=$(pixel $((x + 20)) $((y + 2)))
      near "$colour" F9D37D || fail "after the move the host's client area shows #$colour"
      press "Exportar e importar datos entre Horadex y Aulexa" F1
      wait_for 30 "the help viewer" shown "Ayuda de TransHoradexAulexa"
    fi
    # The host goes: the program ends too, leaving its outcome.
    helper close "$host_id"
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini 0
    ;;

  ini)
    press "Archivo XML" Escape
    confirm TransHoradexAulexa "^No existe archivo$"
    ini=$(windows_path "$scratch/programa/Horadex.ini")
    confirm TransHoradexAulexa "Unable to write to $ini." -xF
    wait_for 20 "the main window to show" sh -c "wine '$host_program' where $host_id | grep -q visible"
    program_running || fail "the program ended although the INI file was not written"
    rmdir "$scratch/programa/Horadex.ini"
    helper close-window "Exportar e importar datos entre Horadex y Aulexa"
    wait_for_end
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code"
    expect_ini -1
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS ($case_name)"
