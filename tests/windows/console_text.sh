#!/usr/bin/env bash
# The command line in a Windows console, under Wine in a pseudo-terminal: its accented text, on
# standard output and on standard error, reaches the terminal as the letters it is, not as the
# console code page's reading of UTF-8 bytes ("├ôrdenes"); a template code with an accented letter
# typed at its prompt is read as that code.
#   bash console_text.sh PROGRAM EMULATOR...
set -euo pipefail
program=$1
shift
emulator=("$@")
export LANG=C.UTF-8
example="$(cd "$(dirname "$0")/../.." && pwd)/examples/centro-ejemplo.xml"
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT

quoted() {
  local command="" word
  for word in "${emulator[@]}" "$program" "$@"; do command+=" $(printf '%q' "$word")"; done
  printf '%s' "$command"
}
without_controls() { sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r'; }
windows_path() {
  local path="Z:$1"
  printf '%s' "${path//\//\\}"
}

# What the terminal shows of a run, without the console's cursor controls and carriage returns.
terminal() { script -qec "$(quoted "$@")" /dev/null | without_controls || true; }

failed=0
# The terminal's own controls may stand for some spaces: words are looked for, not whole lines.
expect() {
  local what=$1 shown=$2 word
  shift 2
  for word in "$@"; do
    if ! grep -qF -- "$word" <<<"$shown"; then
      echo "FAIL ($what): the terminal does not show: $word" >&2
      failed=1
    fi
  done
  if grep -q '├\|�' <<<"$shown"; then
    echo "FAIL ($what): garbled letters" >&2
    failed=1
  fi
  [ "$failed" = 0 ] || printf '%s\n' "$shown" | head -12 >&2
}

expect "standard output" "$(terminal --help)" "Órdenes:" "Códigos" "conversión" "versión."
expect "standard error" "$(terminal ordenx)" "desconocida" "Órdenes:" "Códigos"

# The example school with its morning template's code "301" made "Ñ301" (ISO-8859-1, as the file
# declares), imported with the code typed at the prompt once it shows.
sed 's/>301</>\xd1301</g' "$example" >"$work/centro.xml"
mkdir "$work/HTEMP"
mkfifo "$work/keys"
script -qec "$(quoted import "$(windows_path "$work/centro.xml")" \
  --workdir "$(windows_path "$work/HTEMP")")" /dev/null <"$work/keys" >"$work/shown" 2>&1 &
run=$!
exec 3>"$work/keys"
for _ in $(seq 600); do
  grep -q "Código de la jornada:" "$work/shown" && break
  sleep 0.1
done
printf 'Ñ301\r' >&3
# Two minutes at most: on a machine busy with other builds, Wine alone can take most of one.
for _ in $(seq 1200); do
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
kill "$run" 2>/dev/null || true
wait "$run" || true
exec 3>&-
expect "typed template code" "$(without_controls <"$work/shown" | tr -d ' ')" "Jornadaescolar:Ñ301"
if grep -q "No hay ninguna jornada" "$work/shown"; then
  echo "FAIL (typed template code): refused" >&2
  failed=1
fi

[ "$failed" = 0 ] && echo "Accented text shown as such on the console, and read as such from it"
exit $failed
