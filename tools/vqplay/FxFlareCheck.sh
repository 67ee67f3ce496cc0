#!/bin/sh
# The flare and the kit's effect states in a real run (fx-flare.txt beside
# fx-states.txt): the Amazon takes the warp, puts the flare on her right hand
# by its hot key and casts it at a husk. The client's flare leaves sparks on
# its squares and bursts into a ring of them at its hit beside the husk; the
# ember's particle follows her only while that state is on; the brand lays a
# spark at her on its step; the charge's skill sound ends with the charge;
# the draw log draws the spark's cel; both traces agree and a second run
# gives the same units.
# usage: FxFlareCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT EXCEL-DIR
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); states=$(absolute "$4"); excel=$(absolute "$5")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "FxFlareCheck: $*" >&2; exit 1; }

# A row's number in a source table: "@fill N" makes the next row N, @set
# lines are no rows.
row() {
  awk -F '\t' -v name="$1" 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
    $1 == name { print n; exit } { n++ }' "$2"
}
flare=$(row kit_flare "$excel/missiles.txt")
spark=$(row kit_spark "$excel/missiles.txt")
husk=$(row husk "$excel/monstats.txt")
ember=$(row kit_ember "$excel/states.txt")
brand=$(row kit_brand "$excel/states.txt")
charge=$(row kit_charge "$excel/states.txt")
# The hum is a placeholder row of the sounds table named by an @set line.
hum=$(awk -F '\t' '$1 == "@set" && $3 == "Sound" && $4 == "kit_hum" { sub(/^s/, "", $2); print $2 }' "$excel/sounds.txt")
for v in "$flare" "$spark" "$husk" "$ember" "$brand" "$charge" "$hum"; do
  [ -n "$v" ] || fail "a kit row is missing"
done

cd "$d"
# Each run in a root of its own: the first one saves the character.
run() {
  VHARUNE2_ROOT="$d/root-$1" "$play" "$d/data" run --seed 4242 --frames 1600 --script "$script" --server-script "$states" --units "$1" \
    --sound s --trace t --server-trace v --renderer rec --draw-log dl 2>err || fail "the run did not exit 0: $(tail -3 err)"
}
run u

# The flare's squares by step, and a spark on one of them while it flies.
awk -v f="$flare" -v s="$spark" '$2 == "missile" && $5 == f { at[$7 " " $9] = 1; flew = 1 }
  $2 == "missile" && $5 == s && ($7 " " $9) in at { met = 1 }
  END { exit !(flew && met) }' u || fail "no flare line with a spark on its squares"

# The hit: in some step at least 8 sparks within a square of a husk.
hit=$(awk -v s="$spark" -v h="$husk" '
  $1 != step { if (step != "") for (k in hx) { n = 0; for (i = 1; i <= ns; i++) {
      dx = sx[i] - hx[k]; dy = sy[i] - hy[k]; if (dx * dx <= 1 && dy * dy <= 1) n++ }
      if (n >= 8) { print step; exit } }
    step = $1; ns = 0; delete hx; delete hy }
  $2 == "monster" && $5 == h { hx[$3] = $9; hy[$3] = $11 }
  $2 == "missile" && $5 == s { ns++; sx[ns] = $7; sy[ns] = $9 }' u)
[ -n "$hit" ] || fail "no step with 8 sparks around a husk"

# The ember's particle follows while the state is on, and not after.
on=$(awk -v s="$ember" '$2 == "state" && $3 == "0:1" && $4 == s && $5 == "on" { print $1; exit }' u)
off=$(awk -v s="$ember" '$2 == "state" && $3 == "0:1" && $4 == s && $5 == "off" { print $1; exit }' u)
[ -n "$on" ] && [ -n "$off" ] || fail "the ember state did not come on and go off"
awk -v a="$on" -v b="$off" '$2 == "particle" && $3 == "0:1" && $1 >= a && $1 < b && $7 != 1 { bad = 1 }
  $2 == "particle" && $3 == "0:1" && $1 > b && $7 != 0 { bad = 1 }
  $2 == "particle" && $3 == "0:1" && $1 >= a && $1 < b { seen = 1 }
  END { exit bad || !seen }' u || fail "the particle does not follow exactly while the ember is on ($on-$off)"

# The brand's spark, the player's own, in the step the state came.
b=$(awk -v s="$brand" '$2 == "state" && $3 == "0:1" && $4 == s && $5 == "on" { print $1; exit }' u)
[ -n "$b" ] || fail "the brand state did not come on"
awk -v s="$spark" -v b="$b" '$1 == b && $2 == "missile" && $5 == s && $13 == "0:1" { f = 1 } END { exit !f }' u ||
  fail "no spark of the player's in step $b"

# The charge's skill sound ends within a step of the charge going off.
c=$(awk -v s="$charge" '$2 == "state" && $3 == "0:1" && $4 == s && $5 == "off" { print $1; exit }' u)
e=$(awk -v r="$hum" '$2 == "end" && $3 == r && $1 > 0 { print $1; exit }' s)
[ -n "$c" ] && [ -n "$e" ] || fail "the charge did not end or its sound row $hum did not end (charge off $c)"
[ $((e - c)) -le 1 ] && [ $((c - e)) -le 1 ] || fail "the sound ended at $e, the charge at $c"

# The spark's cel is drawn in the hit's step.
awk -v h="$hit" '$1 == "frame" { f = $2 } f == h && /cel:kitspark/ { ok = 1 } END { exit !ok }' dl ||
  fail "no spark cel drawn in step $hit"

"$play" compare t v >/dev/null || fail "the traces differ: $("$play" compare t v || true)"
run u2
cmp -s u u2 || fail "a second run gave other units"
echo "FxFlareCheck: hit at $hit, ember $on-$off, brand $b, charge off $c, sound end $e"
