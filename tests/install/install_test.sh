#!/usr/bin/env bash
# An installation made with `cmake --install` into a fresh prefix runs on its own: the programs
# are reached through bin/, find the level table and the help beside themselves, and the desktop
# entry starts the installed window program.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

prefix="$scratch/prefijo"
cmake --install "$build" --prefix "$prefix" >/dev/null

program_dir="$prefix/lib/TransHoradexAulexa"
for file in horadex-aulexa NIVELEX.DBF NIVELEX-EJEMPLO.txt; do
  [ -f "$program_dir/$file" ] || fail "missing $program_dir/$file"
done
# The tests' build of the command line, which obeys THA_FAULT, is never installed.
[ ! -e "$program_dir/horadex-aulexa-faults" ] && [ ! -e "$prefix/bin/horadex-aulexa-faults" ] \
  || fail "the tests' build horadex-aulexa-faults was installed"
cmp -s "$program_dir/NIVELEX.DBF" "$source/examples/NIVELEX.DBF" || fail "NIVELEX.DBF differs"
grep -q "EJEMPLO" "$program_dir/NIVELEX-EJEMPLO.txt" || fail "the example level table is not marked"

if [ -f "$build/TransHoradexAulexa" ]; then
  [ -x "$program_dir/TransHoradexAulexa" ] || fail "missing the window program"
  [ -f "$program_dir/help/index.html" ] || fail "missing the help"
  desktop="$prefix/share/applications/transhoradexaulexa.desktop"
  [ -f "$desktop" ] || fail "missing the desktop entry"
  exec_line=$(grep '^Exec=' "$desktop")
  [ "$exec_line" = "Exec=\"$program_dir/TransHoradexAulexa\"" ] || fail "desktop entry runs $exec_line"
  grep -qx 'Icon=transhoradexaulexa' "$desktop" || fail "the desktop entry has no icon"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/transhoradexaulexa.svg" ] || fail "missing the icon"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
fi

# The installed command line, reached through its link, imports the example school with the
# level table beside the program (no --nivelex).
work="$scratch/HTEMP"
mkdir "$work"
"$prefix/bin/horadex-aulexa" import "$source/examples/centro-ejemplo.xml" --workdir "$work" \
  --template 301 > "$scratch/report.txt" 2> "$scratch/messages.txt" \
  || fail "import failed: $(cat "$scratch/messages.txt")"
grep -q "Proceso finalizado" "$scratch/messages.txt" || fail "no 'Proceso finalizado'"
[ -f "$work/CURSOST.DBF" ] || fail "no CURSOST.DBF"
# Levels come from the installed table: the school's first-year ESO course has its level row.
"$prefix/bin/horadex-aulexa" dump "$work/CURSOST.DBF" | grep -q "ESO" || fail "levels not read"
# An update over a program directory whose level table the school replaced keeps that table.
printf 'tabla del centro' > "$program_dir/NIVELEX.DBF"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(cat "$program_dir/NIVELEX.DBF")" = "tabla del centro" ] || fail "the school's level table was replaced"
echo "install_test: ok"
