#!/usr/bin/env bash
# The example school's whole cycle through the Windows programs under Wine gives what the Linux
# programs give: the same working tables (apart from the date of last update in their headers),
# the same exchange document (apart from its `fecha`), the same reports, and the same `dump` of
# every table in both formats, byte for byte. The Windows run works in a folder whose name has
# accented letters and a letter that Windows-1252 lacks, named through Wine's drive Z:.
#   bash same_results_as_linux.sh LINUX_BUILD WINDOWS_BUILD SOURCE_DIR EMULATOR...
set -eEuo pipefail
trap 'echo "same_results_as_linux: failed: $BASH_COMMAND" >&2' ERR
linux_build=$1
windows_build=$2
source_dir=$3
shift 3
emulator=("$@")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A path of the build machine as a Windows program under Wine names it.
windows_path() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

# cycle PLACE RESULTS PROGRAM_PREFIX PATH_FUNCTION: import, solve, export and dump in PLACE,
# keeping reports and dumps in RESULTS.
cycle() {
  local place=$1 results=$2 run=$3 path=$4
  mkdir -p "$place/HTEMP" "$results/dump"
  cp "$source_dir/examples/centro-ejemplo.xml" "$source_dir/examples/NIVELEX.DBF" "$place/"
  cd "$place"
  $run horadex-aulexa import "$($path "$place/centro-ejemplo.xml")" --workdir HTEMP \
    --nivelex "$($path "$place/NIVELEX.DBF")" --template 301 >"$results/import.out" 2>"$results/import.err"
  $run soluc-ejemplo "$($path "$place/HTEMP")" >"$results/soluc.out" 2>"$results/soluc.err"
  # Named relatively, so that the report names the output the same way on both systems.
  $run horadex-aulexa export centro-ejemplo.xml --workdir HTEMP >"$results/export.out" \
    2>"$results/export.err"
  local table
  for table in HTEMP/*.DBF; do
    table=${table#HTEMP/}
    $run horadex-aulexa dump "HTEMP/$table" >"$results/dump/$table.csv"
    $run horadex-aulexa dump "HTEMP/$table" --format json >"$results/dump/$table.json"
  done
  cd - >/dev/null
}

run_linux() {
  local program=$1
  shift
  "$linux_build/$program" "$@"
}
run_windows() {
  local program=$1
  shift
  "${emulator[@]}" "$windows_build/$program.exe" "$@"
}
unix_path() { printf '%s' "$1"; }

linux_place="$scratch/linux"
windows_place="$scratch/Año Łódź"
cycle "$linux_place" "$scratch/linux-results" run_linux unix_path
cycle "$windows_place" "$scratch/windows-results" run_windows windows_path

failed=0
differ() {
  echo "DIFFERENT: $1"
  failed=1
}

# The tables: every byte apart from the header's date of last update (bytes 1 to 3).
linux_tables=$(cd "$linux_place/HTEMP" && ls)
windows_tables=$(cd "$windows_place/HTEMP" && ls)
[ "$linux_tables" = "$windows_tables" ] || differ "working directory: $linux_tables / $windows_tables"
for table in $linux_tables; do
  case $table in
    *.DBF)
      cmp -s <(dd if="$linux_place/HTEMP/$table" bs=1 count=1 status=none;
               tail -c +5 "$linux_place/HTEMP/$table") \
             <(dd if="$windows_place/HTEMP/$table" bs=1 count=1 status=none;
               tail -c +5 "$windows_place/HTEMP/$table") || differ "$table"
      ;;
    *) cmp -s "$linux_place/HTEMP/$table" "$windows_place/HTEMP/$table" || differ "$table" ;;
  esac
done

# The document: every byte apart from the value of `fecha`.
mask_fecha() { sed -E '0,/fecha="[^"]*"/s//fecha="FECHA"/' "$1"; }
document=ResultadoHoradexcentro-ejemplo.xml
if [ -f "$windows_place/$document" ]; then
  cmp -s <(mask_fecha "$linux_place/$document") <(mask_fecha "$windows_place/$document") ||
    differ "$document"
else
  differ "$document: not written by the Windows programs"
fi

# Reports and messages name the folder each system worked in, each in its own way: that name is
# set aside. After it, a Windows path must have only backslashes (a slash would be a message that
# mixes separators, and is left to show in the comparison); they are compared as slashes.
mask_place() {
  local results=$1 place=$2 file
  for file in "$results"/*.out "$results"/*.err; do
    PLACE=$place perl -pi -e \
      's/\Q$ENV{PLACE}\E([^\s'"'"']*)/"PLACE" . $1/ge' "$file"
  done
}
# The same for the Windows results, whose paths turn from backslashes to slashes.
mask_windows_place() {
  local results=$1 place=$2 file
  for file in "$results"/*.out "$results"/*.err; do
    PLACE=$place perl -pi -e \
      's/\Q$ENV{PLACE}\E([^\s'"'"']*)/index($1, "\/") < 0 ? "PLACE" . ($1 =~ tr|\\|\/|r) : $&/ge' \
      "$file"
  done
}
mask_place "$scratch/linux-results" "$linux_place"
mask_windows_place "$scratch/windows-results" "$(windows_path "$windows_place")"

# Reports, messages and dumps: byte for byte.
diff -r "$scratch/linux-results" "$scratch/windows-results" || differ "reports or dumps"

if [ "$failed" = 0 ]; then
  echo "Same tables, document, reports and dumps ($(ls "$scratch/linux-results/dump" | wc -l) dumps)"
fi
exit $failed
