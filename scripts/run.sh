#!/usr/bin/env bash
# The main job: builds binpop and runs a default population run (no param.in, so every
# parameter keeps its default) in a fresh working directory outside the source tree.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBINPOP_TESTS=OFF -DBINPOP_BENCH=OFF >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target binpop
work="$(mktemp -d "${TMPDIR:-/tmp}/binpop-run.XXXXXX")"
echo "working directory: $work"
cd "$work"
set +e
"$top/build/binpop"
status=$?
set -e
echo "binpop exited with status $status; files in $work:"
ls -l "$work"
exit $status
