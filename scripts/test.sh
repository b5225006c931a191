#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh xvfb
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZEVIR2_BUILD_TESTS=ON -DZEVIR2_SANITIZE=ON >/dev/null
cmake --build build/test -j2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j2
