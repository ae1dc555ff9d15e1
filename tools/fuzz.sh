#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DTHA_FUZZ=ON for a number of seconds each, one after
# the other, from its seed corpus under tests/fuzz/seeds and the bad inputs. An input that makes a target fail is kept
# in the artifacts folder; copy it to tests/fuzz/regressions/TARGET/ once it is fixed, so that it
# stays a test.
#   bash tools/fuzz.sh BUILD_DIR SECONDS [ARTIFACTS_DIR] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds per target}
artifacts=${3:-$build/fuzz-artifacts}
shift $(( $# < 3 ? $# : 3 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(import_document dbase_table export_tables); fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  mkdir -p "$artifacts/$target"
  dictionary=()
  if [ -f "tests/fuzz/$target.dict" ]; then dictionary=(-dict="tests/fuzz/$target.dict"); fi
  echo "== fuzz_$target, ${seconds} s"
  if ! "$build/fuzz_$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target/" \
      "$corpus" "tests/fuzz/seeds/$target" tests/data/bad-input > "$artifacts/$target.log" 2>&1; then
    echo "fuzz_$target failed; see $artifacts/$target.log and the input in $artifacts/$target/"
    tail -n 40 "$artifacts/$target.log"
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+[[:space:]]+DONE' "$artifacts/$target.log" || true
  fi
  rm -rf "$corpus"
done
exit $failed
