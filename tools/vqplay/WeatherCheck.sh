#!/bin/sh
# The weather and the ground shadows in a real run of the long walk: the dry
# town draws no rain; once the figure is in the rainy maze, rain streaks and
# splash pictures are drawn; every drawn unit picture comes after a ground
# shadow in its frame; two runs draw alike.
# usage: WeatherCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "WeatherCheck: $*" >&2; exit 1; }

for n in 1 2; do
  "$play" "$d/k" run --seed 7 --frames 450 --script "$script" --renderer rec --draw-log "$d/l$n" --state "$d/s$n" \
    2>"$d/err" || fail "run $n did not exit 0: $(head -3 "$d/err")"
done
cmp -s "$d/l1" "$d/l2" || fail "two runs drew differently"

# The step of the first state line in the maze (one state line a step).
maze=$(awk '$8 == "level" && $9 == 21 { print NR; exit }' "$d/s1")
[ -n "$maze" ] || fail "the walk never reached level 21"

awk -v maze="$maze" '
  $1 == "frame" { f = $2; next }
  /^DrawLine/ { if (f < maze) dry = dry " " f; else rain++ }
  /UncompOverlays\\Rain[34]#/ { if (f >= maze) splash++ }
  /^DrawShadow/ { shadow[f] = 1 }
  /^DrawImage ptr/ { if (!(f in shadow)) late[f] = 1 }
  END {
    if (dry != "") { print "rain drawn in the town at steps" substr(dry, 1, 60); bad = 1 }
    if (rain == 0) { print "no rain drawn in the maze"; bad = 1 }
    if (splash == 0) { print "no splash drawn in the maze"; bad = 1 }
    for (s in late) if (s > 5) { print "step " s " drew a unit picture before any shadow"; bad = 1; break }
    exit bad
  }' "$d/l1" >"$d/why" || fail "$(head -5 "$d/why")"
echo "WeatherCheck: ok"
