#!/usr/bin/env bash
# The progress lines of scripts/run.sh: binpop run with the preloaded progress library prints
# one line at each tenth of the systems on the named descriptor, the last at 100% when the run
# completes (and none for a start that is refused), and leaves every file and stream of the run
# as a run without it does.
#   test_progress.sh BINPOP_EXE PROGRESS_LIBRARY
set -euo pipefail
exe="$1"
lib="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/binpop-progress.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for d in plain shown; do
  mkdir "$work/$d"
  printf 'SET idum -5\nSET num_tested 40\nSET OUTPUT 8\n' >"$work/$d/param.in"
done
(cd "$work/plain" && "$exe" >"$work/plain.out" 2>"$work/plain.err") || fail "plain run ended with status $?"
(cd "$work/shown" && BINPOP_PROGRESS_FD=3 LD_PRELOAD="$lib" "$exe" >"$work/shown.out" 2>"$work/shown.err" \
   3>"$work/progress") || fail "run with progress ended with status $?"

want=""
for p in 10 20 30 40 50 60 70 80 90 100; do want+="progress: $p% of the systems done"$'\n'; done
[ "$(cat "$work/progress"; echo x)" = "${want}x" ] || fail "progress lines: $(cat "$work/progress")"
[ -s "$work/plain/data0.dat" ] && [ -s "$work/plain/data2.dat" ] || fail "the run wrote too few records to compare"
for f in data0.dat data1.dat data2.dat error.dat finished.dat; do
  cmp -s "$work/plain/$f" "$work/shown/$f" || fail "$f differs with the progress library"
done
cmp -s "$work/plain.out" "$work/shown.out" || fail "the standard output differs"
cmp -s "$work/plain.err" "$work/shown.err" || fail "the standard error differs"
[ "$(sed 's/^[0-9:]* [0-9:]* //' "$work/plain/log.txt" | grep -v 'PROGRAM')" = \
  "$(sed 's/^[0-9:]* [0-9:]* //' "$work/shown/log.txt" | grep -v 'PROGRAM')" ] || fail "log.txt differs"
# A run of one system reports no tenth before its end: only the 100% line. A start refused for
# a parameter (status 2) completes nothing and says nothing on the descriptor.
mkdir "$work/one" "$work/refused"
printf 'SET idum -5\nSET num_tested 1\n' >"$work/one/param.in"
printf 'SET idum -5\nSET BINARY 7\n' >"$work/refused/param.in"
(cd "$work/one" && BINPOP_PROGRESS_FD=3 LD_PRELOAD="$lib" "$exe" >/dev/null 2>&1 3>"$work/progress.one") ||
  fail "run of one system ended with status $?"
[ "$(cat "$work/progress.one")" = "progress: 100% of the systems done" ] ||
  fail "progress lines of one system: $(cat "$work/progress.one")"
status=0
(cd "$work/refused" && BINPOP_PROGRESS_FD=3 LD_PRELOAD="$lib" "$exe" >/dev/null 2>&1 3>"$work/progress.refused") ||
  status=$?
[ "$status" = 2 ] || fail "refused start ended with status $status"
[ ! -s "$work/progress.refused" ] || fail "refused start printed progress: $(cat "$work/progress.refused")"
echo "PASS"
