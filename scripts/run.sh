#!/usr/bin/env bash
# The main job: builds binpop and runs a default population run (no param.in, so every
# parameter keeps its default) in a fresh working directory outside the source tree, with a
# progress line at every tenth of the systems, the last "progress: 100% of the systems done" when
# the run completes (the fraction done that binpop reports and its finish, read by a preloaded
# library; the run's files are the same without it).
#   --configure-only    configure the build directory and stop (tests/scripts uses it)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBINPOP_TESTS=OFF -DBINPOP_BENCH=OFF \
      -DBINPOP_SANITIZE=OFF >/dev/null
if [ "${1:-}" = "--configure-only" ]; then exit 0; fi
cmake --build "$top/build" -j "${BINPOP_JOBS:-$(nproc)}" --target binpop binpop_progress
work="$(mktemp -d "${TMPDIR:-/tmp}/binpop-run.XXXXXX")"
echo "working directory: $work"
cd "$work"
set +e
BINPOP_PROGRESS_FD=3 LD_PRELOAD="$top/build/libbinpop_progress.so" "$top/build/binpop" 3>&1
status=$?
set -e
echo "binpop exited with status $status; files in $work:"
ls -l "$work"
exit $status
