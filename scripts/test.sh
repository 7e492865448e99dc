#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then all again under
# the sanitizers. Both builds treat a compiler warning in our own code as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELLIN_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks
# included, bar Qt's own in tests/sanitizers/lsan.supp); the first finding stops its test
# with an error, so any finding fails the run.
cmake -S . -B build-asan -G Ninja -DBRELLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRELLIN_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
