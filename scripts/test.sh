#!/usr/bin/env bash
# Builds binpop and every test, runs them and runs the Release binpop under a real BOINC client
# (tests/client); checks that the records are the same on every host (the golden and digest
# tests again with the C library's FMA builds off, and the numerical tests and golden cases of
# an aarch64 build under qemu-user); then builds and runs the tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer. Fails when any build, test or sanitizer check fails, when a
# ctest run finds no test, and when any test is skipped or not run; prints how many tests ran.
#   BINPOP_JOBS=N       parallel build and test jobs (default: all cores)
#   --configure-only    configure the Release build directory and stop (tests/scripts uses it)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
jobs="${BINPOP_JOBS:-$(nproc)}"
case "$jobs" in
  ''|*[!0-9]*|0) echo "test.sh: BINPOP_JOBS must be a positive integer, not \"$jobs\"" >&2; exit 2 ;;
esac
# The tests that run binpop share the cores with the other tests ctest runs at once: each starts
# at most its share of them (tests/support/e2e.h, run_slots).
export BINPOP_CTEST_JOBS="$jobs"

# ctest in build directory $1 with the per-test time limit $2. Every registered test must run:
# a run that finds no test, or that skips a test or leaves one not run, fails.
run_ctest() {
  local dir="$1" limit="$2" log="$1/ctest-output.txt" rc=0 ran
  (cd "$dir" && ctest -j "$jobs" --no-tests=error --output-on-failure --timeout "$limit") 2>&1 | tee "$log" || rc=$?
  ran="$(sed -n 's/.* tests failed out of \([0-9][0-9]*\)$/\1/p' "$log" | tail -n 1)"
  echo "test.sh: ${ran:-no} tests run in $dir"
  if grep -q '^The following tests did not run:' "$log"; then
    echo "test.sh: tests were skipped or not run in $dir: a skip is a failure here" >&2
    return 1
  fi
  [ "$rc" -eq 0 ] && [ -n "$ran" ]
}

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBINPOP_TESTS=ON -DBINPOP_BENCH=ON \
      -DBINPOP_SANITIZE=OFF >/dev/null
if [ "${1:-}" = "--configure-only" ]; then exit 0; fi
cmake --build "$top/build" -j "$jobs"
run_ctest "$top/build" 900
timeout 900 bash "$top/tests/client/test_client.sh" "$top/build/binpop"
bash "$top/scripts/test_fma_off.sh" "$top/build"
bash "$top/scripts/test_aarch64.sh" "$top/build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$top" -B "$top/build-san" -DCMAKE_BUILD_TYPE=Debug -DBINPOP_SANITIZE=ON -DBINPOP_TESTS=ON \
      -DBINPOP_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$top/build-san" -j "$jobs"
run_ctest "$top/build-san" 1800
