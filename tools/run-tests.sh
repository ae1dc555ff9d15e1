#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite; builds the Windows
# programs and runs the suite again under Wine, with the example school's cycle compared against
# the Linux programs' results, and lays out the Windows release; compiles the 32-bit Windows
# programs; then builds everything again with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the suite there too, and fuzzes each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHA_BUILD_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Windows: the tests run under Wine in a prefix of the build's own, build-windows/wineprefix.
bash tools/build-windows.sh x86_64 -DTHA_LINUX_BUILD_DIR="$PWD/build"
ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
bash tools/build-windows.sh i686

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
