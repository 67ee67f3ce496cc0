#!/bin/sh
# Out of the first town on foot, as a new player would leave it: the run's
# act and the figure's start come from a first short run's state lines, the
# town's and the second level's rectangles from "vqworld layout" of that act,
# and the clicks walk from the start to the side the town shares with level 2,
# through the gate there and on into level 2; the state lines then name
# level 2, and the figure ends in its rectangle. The seed's layout puts level
# 2 east of the town with the corner piece (flag 0x200) along the town, whose
# gate lies at the level's fourth cell from its top.
# usage: TownExitCheck.sh VQPLAY VQDATA VQWORLD
set -eu
play="$1"; vqdata="$2"; world="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "TownExitCheck: $*" >&2; exit 1; }
seed=7

"$play" "$d/data" run --seed $seed --frames 20 --state "$d/first.st" 2>"$d/err" || fail "the first run did not exit 0"
set -- $(awk '$9 == 1 { print $5, $7, $13; exit }' "$d/first.st")
[ $# -eq 3 ] || fail "no state line in the town: $(head -1 "$d/first.st")"
x0=$1; y0=$2; act_seed=$(printf '%d' "$3")

"$world" "$d/data" layout --act 0 --seed "$act_seed" >"$d/layout" || fail "no layout of act seed $act_seed"
town=$(awk '$1 == "level" && $2 == 1 { print $4, $5, $6, $7 }' "$d/layout")
fields=$(awk '$1 == "level" && $2 == 2 { print $4, $5, $6, $7, $11 }' "$d/layout")
set -- $town $fields
[ $# -eq 9 ] || fail "no rectangles of levels 1 and 2 in the layout"
tx=$1; ty=$2; tw=$3; th=$4; lx=$5; ly=$6; lw=$7; lh=$8; flags=$9
[ "$lx" -eq $((tx + tw)) ] && [ $((flags & 512)) -ne 0 ] ||
  fail "level 2 ($lx $ly $lw $lh, flags $flags) lies not east of the town ($tx $ty $tw $th) with its corner piece"

# In squares: the gate's row, the side between the levels, and the points
# walked to: short of the side in the town, past it, and on into level 2.
gate=$(( (ly + 3 * 8 + 4) * 5 )); side=$((lx * 5))
[ "$gate" -ge $((ty * 5)) ] && [ "$gate" -lt $(((ty + th) * 5)) ] || fail "the gate's row $gate lies beside no town square"
# A click names a square from the figure at the view's centre (320, 220):
# a square east lies 16 pixels right and 8 down, one south 16 left and 8 down.
awk -v x="$x0" -v y="$y0" -v points="$((side - 15)) $gate $((side + 25)) $gate $((side + 60)) $gate" 'BEGIN {
  n = split(points, p, " "); t = 2000
  for (i = 1; i < n; i += 2) {
    while (x != p[i] || y != p[i + 1]) {
      dx = p[i] - x; dy = p[i + 1] - y
      if (dx > 10) dx = 10; if (dx < -10) dx = -10; if (dy > 10) dy = 10; if (dy < -10) dy = -10
      printf "at %d move %d %d\nat %d ldown\nat %d lup\n", t, 320 + (dx - dy) * 16, 220 + (dx + dy) * 8, t, t + 100
      x += dx; y += dy; t += 2500
    }
  }
  printf "# the figure stands in level 2 from about %d ms\n", t }' >"$d/script"

"$play" "$d/data" run --seed $seed --frames 1000 --script "$d/script" --log "$d/a.log" --state "$d/a.st" --check-sync \
  2>"$d/err" || fail "the run did not exit 0: $(grep -m1 'sync\|halt' "$d/a.log" "$d/err" || true)"
grep -q ' sync_mismatch=0$' "$d/a.log" || fail "$(grep sync "$d/a.log")"
levels=$(awk '$9 != last { printf "%s ", $9; last = $9 }' "$d/a.st")
[ "$levels" = "1 2 " ] || fail "the levels of the state lines: $levels (the script: $(tr '\n' ' ' <"$d/script"))"
tail -1 "$d/a.st" | awk -v x0=$((lx * 5)) -v y0=$((ly * 5)) -v x1=$(((lx + lw) * 5)) -v y1=$(((ly + lh) * 5)) \
  '{ exit !($5 >= x0 && $5 < x1 && $7 >= y0 && $7 < y1) }' || fail "the last square is not in level 2: $(tail -1 "$d/a.st")"
echo "TownExitCheck: out of the town into level 2 on foot"
