#!/usr/bin/env bash
# Builds every test and the benchmarks with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests through ctest; then runs every
# core test (all that start a reader thread among them) under ThreadSanitizer,
# each benchmark once briefly, and each fuzz target for a short while; then
# builds the Debian package and checks it with lintian, appstreamcli and
# desktop-file-validate. Any failure, crash, leak, sanitizer report, benchmark
# error, empty test selection or package finding fails it.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtime libraries (libFuzzer) build the fuzz targets;
# dpkg-dev, lintian, appstream, desktop-file-utils and man-db build and check
# the Debian package.
scripts/deps.sh xvfb clang libclang-rt-14-dev dpkg-dev lintian appstream desktop-file-utils man-db ccache

# A compiler cache: a second run on the same machine rebuilds only what changed.
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
# Paths relative to the checkout and no working folder in the key: a fresh
# clone elsewhere on the same machine finds what an earlier one compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# Line tables only in the sanitizer builds: stack traces keep their files,
# lines and functions, and the test sources compile in about half the time
# that full debug information takes.
debug_flags="-g1"

step() { printf '\n== %s (%ds)\n' "$1" "$SECONDS"; }

step "AddressSanitizer and UndefinedBehaviorSanitizer: every test"
# The tests, the command line they run and the benchmarks; not the window's
# program or its manual pages, which the package step builds.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
  -DZEVIR2_BUILD_APP=OFF -DZEVIR2_BUILD_TESTS=ON -DZEVIR2_BUILD_BENCH=ON -DZEVIR2_SANITIZE=ON >/dev/null
cmake --build build/test -j2

export QT_QPA_PLATFORM=offscreen
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build/test --output-on-failure --no-tests=error -j2
) | tee build/test/ctest.log
# The count of the closing line below.
ctest_passed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' \
  build/test/ctest.log | awk '{print $1 - $2}')

step "ThreadSanitizer: every core test"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
  -DZEVIR2_BUILD_APP=OFF -DZEVIR2_BUILD_TESTS=ON -DZEVIR2_TSAN=ON >/dev/null
cmake --build build/tsan -j2 --target zevir2_tests
# Selected by label, not by name: a test that starts a reader thread cannot be
# left out, and an empty selection is an error.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt" \
  ctest --test-dir build/tsan -L core --no-tests=error --output-on-failure -j2

step "Benchmarks: each once, briefly"
# Built with the tests above; timings here mean nothing, only that every
# benchmark still runs to its end.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build/test/zevir2-bench \
  --benchmark_min_time=0.01 --benchmark_out=build/test/bench.json \
  --benchmark_out_format=json >/dev/null
bench_runs=$(grep -c '"run_name"' build/test/bench.json || true)
if [ "${bench_runs:-0}" -eq 0 ] || grep -q '"error_occurred": true' build/test/bench.json; then
  grep -B2 -A2 '"error_message"' build/test/bench.json || true
  echo "benchmarks: ${bench_runs:-0} ran, or one reported an error" >&2
  exit 1
fi
echo "benchmarks: $bench_runs ran"

step "libFuzzer: every target for ${ZEVIR2_FUZZ_SECONDS:=20} s"
fuzz_targets=(fuzz_replies fuzz_setting_file fuzz_language_file fuzz_simulator fuzz_mpcdi)
# -O1 keeps the targets fast enough to reach beyond their seeds in a short run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags -O1" -DZEVIR2_BUILD_APP=OFF -DZEVIR2_FUZZ=ON >/dev/null
cmake --build build/fuzz -j2 --target "${fuzz_targets[@]}"

failed=()
for target in "${fuzz_targets[@]}"; do
  # The targets grow their corpus copy in the build tree; the seeds stay as committed.
  work="build/fuzz/run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  echo "-- $target"
  # A small quarantine keeps the per-input allocations of the simulator cheap.
  if ! ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/$target" "$work/corpus" -max_total_time="$ZEVIR2_FUZZ_SECONDS" \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" >"$work/log.txt" 2>&1; then
    failed+=("$target")
    tail -n 60 "$work/log.txt"
    ls -l "$work/findings"
  else
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$work/log.txt" || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs and logs under build/fuzz/run/)" >&2
  exit 1
fi

step "Debian package: lintian, appstreamcli, desktop-file-validate"
# A Release build of the window and the command line alone, packed with cpack.
scripts/package.sh build/package

step "all passed"
echo "tests: ${ctest_passed:-0} passed, 0 failed"
