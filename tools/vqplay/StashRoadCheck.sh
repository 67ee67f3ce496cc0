#!/bin/sh
# The stash keeps an item between games, by clicks in a real run: the
# Amazon puts a helm from her inventory into the town's stash and leaves;
# when the same character joins again the helm is on the stash's page from
# the first step, and opening the stash shows it there.
# usage: StashRoadCheck.sh VQPLAY VQDATA KEEP-SCRIPT OPEN-SCRIPT SERVER-SCRIPT EXCELDIR
set -eu
play="$1"; vqdata="$2"; keep="$3"; open="$4"; srv="$5"; excel="$6"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "StashRoadCheck: $*" >&2; exit 1; }

. "$(dirname "$0")/ItemRows.sh"
helm=$(class hlm)
[ -n "$helm" ] || fail "the kit has no helm"

"$play" "$d/k" run --seed 7 --name Stasher --script "$keep" --server-script "$srv" --frames 600 --items "$d/i1.txt" \
  --trace "$d/t1.tsv" --png-at 400:"$d/stash.png" 2>"$d/err1" || fail "the first run did not exit 0: $(tail -3 "$d/err1")"
grep -q 'c2s 13 1302000000' "$d/t1.tsv" || fail "the stash was not clicked: $(grep 'c2s' "$d/t1.tsv" | tail -5)"
last=$(tail -1 "$d/i1.txt" | awk '{ print $1 }')
awk -v s="$last" -v c="$helm" '$1 == s && $2 == "item" && $5 == c && $9 == 4 { found = 1 } END { exit !found }' \
  "$d/i1.txt" || fail "the helm is not on the stash's page at the end: $(awk -v s="$last" '$1 == s' "$d/i1.txt")"
[ -s "$d/stash.png" ] || fail "no picture of the stash"

"$play" "$d/k" run --seed 7 --name Stasher --script "$open" --server-script "$srv" --frames 300 --items "$d/i2.txt" \
  --ui "$d/u2.txt" 2>"$d/err2" || fail "the second run did not exit 0: $(tail -3 "$d/err2")"
first=$(head -1 "$d/i2.txt" | awk '{ print $1 }')
awk -v s="$first" -v c="$helm" '$1 == s && $2 == "item" && $5 == c && $9 == 4 { found = 1 } END { exit !found }' \
  "$d/i2.txt" || fail "the helm is not in the stash when she joins again: $(awk -v s="$first" '$1 == s' "$d/i2.txt")"
awk '$2 == "open" && $3 ~ /(^|,)25(,|$)/ { found = 1 } END { exit !found }' "$d/u2.txt" ||
  fail "the stash's panel never opened in the second run"
echo "stash: the helm kept between games"
