#!/bin/sh
# Ground labels in a real run: three items the game drops beside the player
# in the town, Alt held by ground-labels.txt; the log says three labels, none
# overlapping, and the frame at step 200 is written. A run without the Alt
# line shows none.
# usage: GroundLabelsCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "GroundLabelsCheck: $*" >&2; exit 1; }
"$play" "$d/k" run --seed 7 --script "$script" --frames 300 --log "$d/l.txt" --png-at "200:$d/labels.png" \
  2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"
fell=$(awk '$2 == "ground"' "$d/l.txt" | wc -l)
[ "$fell" -eq 3 ] || fail "$fell items fell, not 3: $(grep ground "$d/l.txt")"
last=$(awk '$2 == "labels" { $1 = ""; l = $0 } END { print l }' "$d/l.txt")
[ "$last" = " labels 3 overlaps 0" ] || fail "the labels went: $(grep labels "$d/l.txt" | tr '\n' ' ')"
grep " labels [0-9]* overlaps 1" "$d/l.txt" && fail "two labels overlapped"
[ -s "$d/labels.png" ] || fail "no frame at step 200"
grep -v "key 18" "$script" >"$d/no-alt.txt"
"$play" "$d/k" run --seed 7 --script "$d/no-alt.txt" --frames 300 --log "$d/m.txt" 2>"$d/err" ||
  fail "the run without Alt did not exit 0: $(head -3 "$d/err")"
grep -q " labels [1-9]" "$d/m.txt" && fail "labels showed without Alt: $(grep labels "$d/m.txt")"
echo "GroundLabelsCheck: ok ($last)"
