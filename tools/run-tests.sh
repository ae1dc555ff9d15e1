#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite; then the Windows
# build and its suite under Wine; then builds everything again with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, runs the suite there too, and fuzzes each fuzz target for a
# minute; last, a newcomer's path from a fresh clone.
# A failing suite does not stop the others; the script fails at the end, naming them.
set -euo pipefail
cd "$(dirname "$0")/.."
failed=()

bash tools/install-deps.sh test
# Warnings are errors in every build of the tests: each change builds warning-clean.
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHA_BUILD_TESTS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" || failed+=("Linux (build)")

# The Windows programs cross-built with MinGW-w64, and the suite under Wine (and Xvfb for the
# desktop program); the 32-bit programs are only compiled: this machine cannot run them.
bash tools/build-windows.sh x86_64 -DTHA_LINUX_BUILD_DIR="$PWD/build"
# Wine now and then keeps a finished test's process from exiting (the test then times out after
# passing), or is slow to show a desktop test's window on a busy machine: a test that fails is run
# once more, and the suite fails when it fails again.
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --repeat until-pass:2 ||
  failed+=("Windows (build-windows, Wine)")
bash tools/build-windows.sh i686 -DTHA_BUILD_TESTS=OFF || failed+=("Windows 32-bit (build-windows-i686)")

# The desktop program stays out of this build: Qt itself is not built with the sanitizers.
CC=clang CXX=clang++ cmake -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTHA_BUILD_APP=OFF -DTHA_SANITIZE=ON -DTHA_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-sanitize -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" || failed+=("sanitizers (build-sanitize)")
bash tools/fuzz.sh build-sanitize 60 || failed+=("fuzzing")

# A newcomer's path from a fresh clone of what is committed: the main command, the desktop
# program it points to, and an installation.
bash tests/tools/fresh_clone_test.sh . || failed+=("fresh clone")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All test suites passed."
