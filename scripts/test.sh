#!/usr/bin/env bash
# Builds binpop and every test, runs them and runs the Release binpop under a real BOINC client
# (tests/client); then builds and runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails when any build, test or sanitizer check fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
jobs="$(nproc)"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j "$jobs"
(cd "$top/build" && ctest -j "$jobs" --output-on-failure --timeout 900)
timeout 900 bash "$top/tests/client/test_client.sh" "$top/build/binpop"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$top" -B "$top/build-san" -DCMAKE_BUILD_TYPE=Debug -DBINPOP_SANITIZE=ON -DBINPOP_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$top/build-san" -j "$jobs"
(cd "$top/build-san" && ctest -j "$jobs" --output-on-failure --timeout 1800)
