#!/usr/bin/env bash
# Builds binpop and every test, runs them and runs the Release binpop under a real BOINC client
# (tests/client); checks that the records are the same on every host (the golden and digest
# tests again with the C library's FMA builds off, and the golden cases by an aarch64 build
# under qemu-user); then builds and runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails when any build, test or sanitizer check fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
jobs="$(nproc)"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j "$jobs"
(cd "$top/build" && ctest -j "$jobs" --output-on-failure --timeout 900)
timeout 900 bash "$top/tests/client/test_client.sh" "$top/build/binpop"
bash "$top/scripts/test_fma_off.sh" "$top/build"
bash "$top/scripts/test_aarch64.sh" "$top/build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$top" -B "$top/build-san" -DCMAKE_BUILD_TYPE=Debug -DBINPOP_SANITIZE=ON -DBINPOP_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$top/build-san" -j "$jobs"
(cd "$top/build-san" && ctest -j "$jobs" --output-on-failure --timeout 1800)
