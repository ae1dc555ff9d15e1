#!/usr/bin/env bash
# A newcomer's path from a fresh clone: the README's main command, then the line it ends with
# starts the desktop program (on Qt's offscreen platform here), then `cmake --install` into a
# scratch prefix. Clones what is committed, so it checks the repository, not the work tree.
#   fresh_clone_test.sh SOURCE_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'kill "${program:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() { echo "fresh_clone_test: $*" >&2; exit 1; }

git clone --quiet "$source" "$scratch/clone"
cd "$scratch/clone"
bash tools/run-example.sh > "$scratch/main.log" 2>&1 || { tail -40 "$scratch/main.log"; fail "the main command failed"; }
grep -q "Proceso finalizado" "$scratch/main.log" || fail "no finished run in the main command's output"

line=$(tail -n 1 "$scratch/main.log")
case "$line" in
  HORADEX_WORKDIR=*TransHoradexAulexa) ;;
  *) fail "the main command does not end with the line that opens the desktop program: $line" ;;
esac
# The printed line, as a person would paste it; the program must come up and stay up.
QT_QPA_PLATFORM=offscreen bash -c "exec env $line" > "$scratch/app.log" 2>&1 &
program=$!
sleep 3
kill -0 "$program" 2>/dev/null || { cat "$scratch/app.log"; fail "the desktop program did not stay up"; }
kill "$program"; wait "$program" 2>/dev/null || true

cmake --install build --prefix "$scratch/prefijo" > "$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log"; fail "cmake --install failed"; }
[ -x "$scratch/prefijo/lib/TransHoradexAulexa/TransHoradexAulexa" ] || fail "no installed desktop program"
echo "fresh_clone_test: ok"
