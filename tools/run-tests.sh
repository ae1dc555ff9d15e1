#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite; then builds it again
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer, runs the suite there too, and
# fuzzes each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHA_BUILD_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The desktop program stays out of this build: Qt itself is not built with the sanitizers.
CC=clang CXX=clang++ cmake -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTHA_BUILD_APP=OFF -DTHA_SANITIZE=ON -DTHA_FUZZ=ON
cmake --build build-sanitize -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
bash tools/fuzz.sh build-sanitize 60

# A newcomer's path from a fresh clone of what is committed: the main command, the desktop
# program it points to, and an installation.
bash tests/tools/fresh_clone_test.sh .
