#!/usr/bin/env bash
# The two scripts' configurations in turn, in a scratch copy of the source tree: run.sh
# configures build/ without tests; test.sh must then configure the same build/ with them, so
# that its ctest run finds tests (it once found none and reported a pass).
#   test_configure.sh SOURCE_DIR
set -euo pipefail
src="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/binpop-scripts.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch" -xf -

bash "$scratch/scripts/run.sh" --configure-only >/dev/null
# What test.sh guards against: ctest in run.sh's build finds nothing, and must say so.
if (cd "$scratch/build" && ctest --no-tests=error >/dev/null 2>&1); then
  fail "ctest --no-tests=error passed in a build configured without tests"
fi
bash "$scratch/scripts/test.sh" --configure-only >/dev/null
grep -qx 'BINPOP_TESTS:BOOL=ON' "$scratch/build/CMakeCache.txt" || fail "test.sh left BINPOP_TESTS off"
n="$(cd "$scratch/build" && ctest -N | sed -n 's/^Total Tests: //p')"
[ "${n:-0}" -gt 0 ] || fail "no test registered in the build test.sh configured"
echo "PASS: $n tests registered after run.sh's and test.sh's configurations"
