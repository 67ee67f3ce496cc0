#!/bin/sh
# The probe's walk east: the clicks' walk requests (at most one every 7 game
# steps while held), the town's neutral, walk, neutral modes, the in-process
# follow without a mismatch, and the end square near the last request; then
# the same walk in game type 1, where the client keeps to the server's
# reports without asking more than twice for a correction.
# usage: WalkCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "WalkCheck: $*" >&2; exit 1; }

# The game step of each frame that made one, from the state lines.
sends() { awk 'NR == FNR { step[$1] = FNR; next }
  $2 == "c2s" && ($3 == "01" || $3 == "03") { s = 0; for (f in step) if (f + 0 <= $1 + 0 && step[f] > s) s = step[f]; print s }' "$1" "$2"; }
# The last square of the state lines within 3 squares of the last walk request.
ends_near() { last=$(awk '$2 == "send" && ($3 == "0x01" || $3 == "0x03") { x = $4; y = $5 } END { print x, y }' "$1")
  [ -n "$last" ] && [ "$last" != " " ] || return 1
  tail -1 "$2" | awk -v t="$last" 'BEGIN { split(t, p, " ") }
    { dx = $5 - p[1]; dy = $7 - p[2]; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy; exit (dx > 3 || dy > 3) }'; }

"$play" "$d/data" run --seed 7 --frames 400 --script "$script" --log "$d/w.log" --trace "$d/w.tsv" --state "$d/w.st" \
  --check-sync 2>"$d/err" || fail "the run did not exit 0: $(grep -m1 'sync\|halt\|error' "$d/w.log" "$d/err" || true)"
steps=$(sends "$d/w.st" "$d/w.tsv")
[ -n "$steps" ] || fail "no c2s 0x01 or 0x03"
# The script's clicks lie seconds apart; within a click only its release may
# follow the held requests sooner than 7 steps.
echo "$steps" | awk '{ s[NR] = $1 } END {
    for (i = 2; i <= NR; ++i) {
      last = i == NR || s[i + 1] - s[i] > 25
      if (s[i] - s[i - 1] <= 25 && s[i] - s[i - 1] < 7 && !last) bad = 1
    }
    exit bad }' || fail "held walk requests less than 7 steps apart: $(echo $steps)"
modes=$(awk '$2 == "mode" { printf "%s ", $3 }' "$d/w.log")
echo "$modes" | grep -q '5 .*6 .*5' || fail "modes $modes"
grep -q ' sync_mismatch=0$' "$d/w.log" || fail "$(grep 'sync_mismatch' "$d/w.log")"
ends_near "$d/w.log" "$d/w.st" || fail "the last square $(tail -1 "$d/w.st") is not near the last request"

# The delayed mode's game starts some 500 frames in on the test clock: the
# run's steps count from there.
"$play" "$d/data" run --gametype 1 --seed 7 --frames 800 --script "$script" --log "$d/g.log" --trace "$d/g.tsv" \
  --state "$d/g.st" 2>/dev/null || fail "the game type 1 run did not exit 0"
[ -n "$(sends "$d/g.st" "$d/g.tsv")" ] || fail "game type 1: no c2s 0x01 or 0x03"
reports=$(awk '$2 == "c2s" && $3 == "5f"' "$d/g.tsv" | wc -l)
[ "$reports" -lt 3 ] || fail "game type 1: $reports c2s 0x5F"
ends_near "$d/g.log" "$d/g.st" || fail "game type 1: the last square $(tail -1 "$d/g.st") is not near the last request"
echo "WalkCheck: both walks as expected"
