#!/usr/bin/env bash
# Records are the same on every host: the golden-records test and the digests of the
# elementary functions, run again with the C library's FMA builds switched off (its plain SSE2
# code paths, as on a CPU without FMA), must give the committed digests.
# Usage: test_fma_off.sh [BUILD] (default build, the Release build of scripts/test.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
jobs="${BINPOP_JOBS:-$(nproc)}"
export BINPOP_CTEST_JOBS="$jobs"
unset BINPOP_GOLDEN_UPDATE  # compare, never rewrite
start=$SECONDS
(cd "$build" && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX \
   ctest -j "$jobs" -R 'Golden|Digest' --output-on-failure --timeout 900)
echo "FMA-off leg: same digests ($((SECONDS - start)) s)"
