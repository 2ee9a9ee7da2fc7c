#!/usr/bin/env bash
# The reading example of docs/records.md (scripts/read_records.py) on the files of real runs: a
# fixed-seed population in the default output mode and one in mode 8. It must read every
# record, count what the files hold, and refuse a line that lost a column; and docs/records.md
# must name the columns the reader uses.
#   test_read_records.sh BINPOP_EXE SOURCE_DIR
set -euo pipefail
exe="$1"
reader="$2/scripts/read_records.py"
work="$(mktemp -d "${TMPDIR:-/tmp}/binpop-read.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # run DIR PARAM_TEXT: a population run in a fresh directory
  mkdir -p "$1"
  printf "$2" >"$1/param.in"
  (cd "$1" && "$exe" >/dev/null 2>&1) || fail "binpop in $1 ended with status $?"
}
run "$work/default" 'SET idum -1\nSET num_tested 150\n'
run "$work/mode8" 'SET idum -3\nSET num_tested 100\nSET OUTPUT 8\n'

out="$(python3 "$reader" "$work/default")" || fail "reader on the default run: $out"
echo "$out"
blocks="$(grep -c '^$' "$work/default/data0.dat" || true)"
[ "$blocks" -ge 1 ] || fail "the default run wrote no double-compact-object block"
grep -qx "data0.dat: $blocks double-compact-object blocks" <<<"$out" || fail "reader counted other than $blocks blocks"

out="$(python3 "$reader" "$work/mode8" 8)" || fail "reader on the mode-8 run: $out"
echo "$out"
for f in 0 1 2; do [ -s "$work/mode8/data$f.dat" ] || fail "the mode-8 run left data$f.dat empty"; done
grep -qx "data0.dat: $(( $(wc -l <"$work/mode8/data0.dat") / 9 )) disrupted-system blocks" <<<"$out" || fail "data0.dat count"
grep -q "^data1.dat: $(wc -l <"$work/mode8/data1.dat") black-hole lines" <<<"$out" || fail "data1.dat count"
grep -qx "data2.dat: $(wc -l <"$work/mode8/data2.dat") ended-system lines" <<<"$out" || fail "data2.dat count"

# A line that lost a column is refused, not read into the wrong names.
sed -i '1s/^[^ ]* //' "$work/mode8/data1.dat"
if python3 "$reader" "$work/mode8" 8 >/dev/null 2>"$work/err"; then fail "a short data1.dat line was read"; fi
grep -q "data1.dat:1:" "$work/err" || fail "$(cat "$work/err")"
# docs/records.md names the columns the reader uses: every key stands there in backticks (the
# docs test holds the page's column tables against the layouts, in order).
python3 - "$2" <<'PY' || fail "docs/records.md and scripts/read_records.py name the columns differently"
import sys
sys.path.insert(0, sys.argv[1] + "/scripts")
import read_records as rr
page = open(sys.argv[1] + "/docs/records.md", encoding="utf-8").read()
names = set()
for layout in (rr.DCO_BLOCK, rr.DISRUPTED_BLOCK):
    for part, columns in layout:
        names.add(part)
        names.update(n for n, _ in columns)
for columns in (rr.BH_LINE, rr.ENDED_LINE):
    names.update(n for n, _ in columns)
missing = sorted(n for n in names if f"`{n}`" not in page)
if missing:
    print("not in docs/records.md:", " ".join(missing), file=sys.stderr)
    sys.exit(1)
PY
echo "PASS"
