#!/bin/sh
# The inventory end to end: I opens the panel, a click on the right arm's
# slot takes the worn start spear onto the cursor (0x1C of body location 4,
# answered by 0x9D), a click on free grid cells puts it there (0x18 of 17
# bytes, page 0), I closes the panel. The client's copy goes from the right
# arm to the cursor and into the grid, not pending at the end; the panel is
# drawn open. The same run on the recording
# renderer gives the same trace, and its draw log names the panel's pictures
# and its gold line.
# usage: InvMoveCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "InvMoveCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 4242 --script "$script" --frames 400 --items "$d/i.txt" --trace "$d/t.tsv" \
  --log "$d/l.txt" --ui "$d/u.txt" --png-at 150:"$d/inv.png" 2>"$d/err" || fail "the run did not exit 0: $(cat "$d/err")"
[ -s "$d/inv.png" ] || fail "no picture of the open panel"
awk '$3 ~ /(^|,)1(,|$)/ && $1 == 150 { found = 1 } END { exit !found }' "$d/u.txt" ||
  fail "the inventory is not open at step 150"

# The pick-up from the right arm, its answer, then the placement.
grep -q '^[0-9]* c2s 1c 1c0400$' "$d/t.tsv" || fail "no c2s 0x1C of body location 4: $(grep 'c2s 1c' "$d/t.tsv")"
id=$(awk '$2 == "item" && $15 == 4 { print $3; exit }' "$d/i.txt")
[ -n "$id" ] || fail "nothing worn at body location 4"
picked=$(printf '%08x' "$id" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')
awk -v id="$picked" '$2 == "c2s" && $3 == "1c" { asked = 1 }
  asked && $2 == "s2c" && $3 == "9d" && substr($4, 9, 8) == id { answered = 1 }
  answered && $2 == "c2s" && $3 == "18" { n++; if (length($4) == 34 && substr($4, 3, 8) == id &&
    substr($4, 27, 8) == "00000000") good++ }
  END { exit !(n == 1 && good == 1) }' "$d/t.tsv" ||
  fail "not one 0x18 of 17 bytes for the picked item on page 0 after its 0x9D: $(grep 'c2s 18\|s2c 9d' "$d/t.tsv")"

# The client's copy: the spear at the right arm, then on the cursor, then in
# the grid (page 0, off the body), never pending at the end.
awk -v id="$id" '$2 == "cursor" && $3 == id { if (worn) held = 1 }
  $2 == "item" && $3 == id { if (!held) { if ($7 == 1 && $15 == 4) worn = 1 } else last = $0 }
  END { split(last, f, " "); exit !(worn && held && f[7] == 0 && f[9] == 0 && f[15] == 0 && f[19] == 0) }' "$d/i.txt" ||
  fail "the spear $id did not go from the right arm to the cursor and into the grid: $(grep " item $id " "$d/i.txt" | tail -1)"

# The recording renderer: the same trace; the frame after the open draws the
# empty slots' pictures and the gold line.
# A root of its own: the first run saved the character it moved.
VHARUNE2_ROOT="$d/root2" "$play" "$d/k" run --seed 4242 --script "$script" --frames 400 --trace "$d/t2.tsv" --renderer rec \
  --draw-log "$d/draw.txt" 2>"$d/err" || fail "the recording run did not exit 0: $(cat "$d/err")"
cmp -s "$d/t.tsv" "$d/t2.tsv" || fail "the recording run's trace differs: $(diff "$d/t.tsv" "$d/t2.tsv" | head -4)"
opened=$(awk '$3 ~ /(^|,)1(,|$)/ { print $1; exit }' "$d/u.txt")
awk -v after="$opened" '/^frame / { f = $2; next } f > after && f <= after + 5 {
    if ($1 == "ui" && $2 == "Panel\\inv_weapons") w = 1
    if ($0 == "text 428 408 0 \"0\"") g = 1 }
  END { exit !(w && g) }' "$d/draw.txt" || fail "the frames after the open draw no empty-slot picture or gold line"
echo "InvMoveCheck: ok"
