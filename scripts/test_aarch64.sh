#!/usr/bin/env bash
# Records are the same on every host: binpop and the numerical tests cross-built for aarch64
# (cmake/aarch64-linux-gnu.cmake, sysroot from scripts/setup_aarch64.sh) run under qemu-user.
# The numerical tests (the digests of the elementary functions over a million fixed arguments
# each, the floating-point environment) run as they are; the golden-records cases are driven
# by the native golden test with the aarch64 binpop, in parallel, and must give the committed
# digests.
# Usage: test_aarch64.sh [BUILD] (default build, the native Release build with the tests).
# BINPOP_AARCH64_CASES, a regular expression, selects the golden cases (all by default).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
cross="$top/build-aarch64"
sysroot="${BINPOP_AARCH64_SYSROOT:-/var/cache/binpop/aarch64-sysroot}"
jobs="${BINPOP_JOBS:-$(nproc)}"
export BINPOP_CTEST_JOBS="$jobs"
unset BINPOP_GOLDEN_UPDATE  # compare, never rewrite
if [ ! -f "$sysroot/.packages" ]; then
  echo "no aarch64 sysroot in $sysroot: run scripts/setup_aarch64.sh" >&2
  exit 1
fi
start=$SECONDS
cmake -S "$top" -B "$cross/build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/aarch64-linux-gnu.cmake" \
      -DBINPOP_AARCH64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DBINPOP_TESTS=ON -DBINPOP_BENCH=OFF >/dev/null
cmake --build "$cross/build" -j "$jobs" --target binpop test_numerics
echo "aarch64 build: $((SECONDS - start)) s"

# The numerical tests under the toolchain's emulator, but for the three that re-execute the
# test program itself (qemu-user runs no aarch64 program that it did not start).
start=$SECONDS
(cd "$cross/build" && ctest -j "$jobs" --output-on-failure --timeout 900 \
   -E '_NOT_BUILT$|^RanSub[.](OnlyTheMagnitudeEntersAnInitialisation|SeedZeroInitialisesAtTheFirstCall|LargePositiveSeedAtFirstCallEndsThroughSeedCheck)$')
echo "aarch64 numerical tests: $((SECONDS - start)) s"

# The golden test starts BINPOP_EXE: qemu running the aarch64 program with the cross C library
# and the arm64 libraries of the sysroot.
runner="$cross/binpop-qemu"
cat > "$runner" <<RUNNER
#!/bin/sh
exec qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH="$sysroot/usr/lib/aarch64-linux-gnu" "$cross/build/binpop" "\$@"
RUNNER
chmod +x "$runner"

test_run="$build/tests/test_run_e2e"
cases=$("$test_run" --gtest_list_tests --gtest_filter='Records/Golden.*' |
        sed -n 's|^  OutputsMatchTheCommittedDigests/\([A-Za-z0-9_]*\).*|\1|p' |
        grep -E "${BINPOP_AARCH64_CASES:-.}" || true)
if [ -z "$cases" ]; then
  echo "no golden case selected" >&2
  exit 1
fi
logs="$cross/logs"
rm -rf "$logs"
mkdir -p "$logs"
start=$SECONDS
export BINPOP_EXE="$runner" test_run logs
status=0
printf '%s\n' $cases | xargs -P "$jobs" -I{} sh -c '
  t0=$(date +%s)
  if "$test_run" --gtest_filter="Records/Golden.OutputsMatchTheCommittedDigests/{}" >"$logs/{}.log" 2>&1; then
    echo "aarch64 {}: same digests ($(( $(date +%s) - t0 )) s)"
  else
    echo "aarch64 {}: FAILED ($(( $(date +%s) - t0 )) s)"; cat "$logs/{}.log"; exit 1
  fi' || status=1
echo "aarch64 leg: $((SECONDS - start)) s for the cases"
exit $status
