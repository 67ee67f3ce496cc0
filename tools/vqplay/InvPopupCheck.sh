#!/bin/sh
# The item popup in a real run: with the inventory open the pointer rests on
# the right-arm slot, then on the grid's first columns. The start weapon lies
# in one of the two; from the first frame of the rest on it, every frame draws
# the hover box's filled rectangle around the weapon's damage line with its
# name line above it, and the frame after the pointer leaves draws neither.
# The same run on the windowed renderer saves a picture of the box.
# usage: InvPopupCheck.sh VQPLAY VQDATA SCRIPT WEAPONS_TXT
set -eu
play="$1"; vqdata="$2"; script="$3"; weapons="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "InvPopupCheck: $*" >&2; exit 1; }
damage='Two-Hand Damage: 3 to 15'

"$play" "$d/k" run --seed 4242 --script "$script" --frames 300 --renderer rec --draw-log "$d/draw.txt" \
  --items "$d/i.txt" 2>"$d/err" || fail "the run did not exit 0: $(cat "$d/err")"

# The frames of each rest: a move at T ms is seen from frame T/40 - 1 on.
rest() { awk -v x="$1" -v y="$2" '$1 == "at" && $3 == "move" { f = int($2 / 40) - 1
    if (on) { print start, f - 1; exit } if ($4 == x && $5 == y) { on = 1; start = f } }' "$script"; }
arm=$(rest 370 149); grid=$(rest 350 300)
[ -n "$arm" ] && [ -n "$grid" ] || fail "the script has no rest on the slot and on the grid"

# Where the start spear lies while the panel is open: worn (mode 1) or in
# the grid's first columns. Its class is its row among the weapons.
class=$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "code") c = i; next }
  $c == "spr" { print NR - 2; exit }' "$weapons")
[ -n "$class" ] || fail "no spear row in $weapons"
set -- $grid
mode=$(awk -v f="$1" -v c="$class" '$1 == f && $2 == "item" && $4 == "class" && $5 == c { print $7; exit }' "$d/i.txt")
[ -n "$mode" ] || fail "the start spear (class $class) is not among the player's items"
if [ "$mode" = 1 ]; then set -- $arm; else set -- $grid; fi
from=$1; to=$2

awk -v from="$from" -v to="$to" -v want="$damage" '
  /^frame / { f = $2; next }
  f < from || f > to + 1 { next }
  $1 == "DrawFilledRect" { n = split($0, r, " "); rl[f, ++rects[f]] = r[2] " " r[3] " " r[4] " " r[5] }
  $1 == "text" { line = $0; sub(/^text [-0-9]+ [-0-9]+ [0-9]+ /, "", line)
    if (line == "\"" want "\"" && $4 == 0) { dx[f] = $2; dy[f] = $3 } else if (line == "\"Spear\"") ny[f] = $3 }
  END {
    for (g = from; g <= to; g++) {
      if (!(g in dy)) { print "frame " g ": no damage line in colour 0"; exit 1 }
      if (!(g in ny) || ny[g] >= dy[g]) { print "frame " g ": no name line above the damage line"; exit 1 }
      boxed = 0
      for (k = 1; k <= rects[g]; k++) { split(rl[g, k], b, " ")
        if (b[1] <= dx[g] && dx[g] <= b[3] && b[2] <= ny[g] && dy[g] <= b[4]) boxed = 1 }
      if (!boxed) { print "frame " g ": no filled box around the lines"; exit 1 }
    }
    if ((to + 1) in dy) { print "frame " to + 1 ": the popup outlives the rest"; exit 1 }
  }' "$d/draw.txt" >"$d/why" || fail "$(cat "$d/why")"

# The windowed renderer: a picture from the middle of the rest.
VHARUNE2_ROOT="$d/root2" "$play" "$d/k" run --seed 4242 --script "$script" --frames 300 \
  --png-at $(( (from + to) / 2 )):"$d/popup.png" 2>"$d/err" || fail "the windowed run did not exit 0: $(cat "$d/err")"
[ -s "$d/popup.png" ] || fail "no picture of the popup"
[ -z "${VQ_KEEP_PNG:-}" ] || cp "$d/popup.png" "$VQ_KEEP_PNG"
echo "InvPopupCheck: ok"
