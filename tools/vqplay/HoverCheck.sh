#!/bin/sh
# The hover texts of a real run by pointer motion: the town's trader by her
# name, the town's warp by the name of the level it leads to, a husk's name
# bar at the top of the view (y 32) with its fill, and a dropped potion by
# its name, each as the log's hover lines show them.
# usage: HoverCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "HoverCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 7 --script "$script" --frames 700 --log "$d/l.txt" 2>"$d/err" ||
  fail "the run did not exit 0: $(head -3 "$d/err")"

# Each kind of unit once at least: TYPE:ID "TEXT" fill F colour C.
grep -q '^[0-9]* hover 1:[0-9]* "Orla the Trader" fill 0 colour 0$' "$d/l.txt" || fail "no hover line of the trader"
grep -q '^[0-9]* hover 5:1 "The Sunken Halls" fill 0 colour 0$' "$d/l.txt" || fail "no hover line of the warp"
grep -q '^[0-9]* hover 1:[0-9]* "  Husk  " fill [0-9]* colour 0$' "$d/l.txt" || fail "no name bar of a husk"
grep -q '^[0-9]* hover 4:[0-9]* "Small Healing Potion" fill 0 colour 0$' "$d/l.txt" || fail "no hover line of the potion"
# A bar's fill is a life in 128ths, never below 2 while the monster lives.
awk '$2 == "hover" && $3 ~ /^1:/ && $0 ~ /Husk/ { f = $(NF - 2); if (f < 2 || f > 128) bad = 1 } END { exit bad }' \
  "$d/l.txt" || fail "a husk's fill outside 2..128"
echo "HoverCheck: ok"
