#!/usr/bin/env bash
# The command line in a Windows console, under Wine in a pseudo-terminal: its accented text, on
# standard output and on standard error, reaches the terminal as the letters it is, not as the
# console code page's reading of UTF-8 bytes ("├ôrdenes").
#   bash console_text.sh PROGRAM EMULATOR...
set -euo pipefail
program=$1
shift
emulator=("$@")
export LANG=C.UTF-8

# What the terminal shows of a run, without the console's cursor controls and carriage returns.
terminal() {
  local command="" word
  for word in "${emulator[@]}" "$program" "$@"; do command+=" $(printf '%q' "$word")"; done
  script -qec "$command" /dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r' || true
}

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
[ "$failed" = 0 ] && echo "Accented text shown as such on the console"
exit $failed
