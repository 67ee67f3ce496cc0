#!/bin/sh
# The cube in a real run: the cube and three healing potions picked up, the
# cube used from the inventory (0x20, answered by 0x77 code 21 and the cube's
# panel), the potions moved into its grid by clicks (0x18 on page 3) and the
# panel's transmute (0x4F action 24): the cube then holds one mana potion
# and no healing potion, the potions gone from every place, and the cube
# itself still in her inventory.
# usage: CubeRoadCheck.sh VQPLAY VQDATA SCRIPT REQUESTS EXCELDIR
set -eu
play="$1"; vqdata="$2"; script="$3"; requests="$4"; excel="$5"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "CubeRoadCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 7 --script "$script" --requests "$requests" --frames 400 --items "$d/i.txt" \
  --trace "$d/t.tsv" --log "$d/l.txt" --ui "$d/u.txt" 2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

. "$(dirname "$0")/ItemRows.sh"
cube=$(awk '$2 == "pickup" && $3 == "item" { print $4; exit }' "$d/l.txt")
[ -n "$cube" ] || fail "the cube was not picked up: $(grep pick "$d/l.txt")"
grep -q "c2s 20 20$(printf '%08x' "$cube" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')" "$d/t.tsv" ||
  fail "the cube was not used: $(grep 'c2s 20' "$d/t.tsv")"
grep -q 's2c 77 7715$' "$d/t.tsv" || fail "the server did not open the cube's screen"
awk '$2 == "open" && $3 ~ /(^|,)26(,|$)/ { found = 1 } END { exit !found }' "$d/u.txt" ||
  fail "the cube's panel never opened"
placed=$(awk '$2 == "c2s" && $3 == "18" && substr($4, 27, 8) == "03000000"' "$d/t.tsv" | wc -l)
[ "$placed" -eq 3 ] || fail "$placed potions put in the cube, not 3"
grep -q 'c2s 4f 4f180000000000$' "$d/t.tsv" || fail "no transmute request"

# The end: one item in the cube, the mana potion, none of the moved potions
# anywhere, the cube in the inventory.
last=$(tail -1 "$d/i.txt" | awk '{ print $1 }')
awk -v s="$last" '$1 == s && $2 == "item"' "$d/i.txt" >"$d/end"
cubed=$(awk '$9 == 3 { print $5 }' "$d/end")
[ "$cubed" = "$(class mp1)" ] || fail "the cube holds \"$cubed\", not one mana potion: $(cat "$d/end")"
for id in $(awk '$2 == "c2s" && $3 == "18" && substr($4, 27, 8) == "03000000" { print substr($4, 3, 8) }' "$d/t.tsv"); do
  n=$(printf '%d' "0x$(echo "$id" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')")
  ! awk -v n="$n" '$3 == n { found = 1 } END { exit !found }' "$d/end" || fail "potion $n is still there"
done
awk -v c="$cube" '$3 == c && $7 == 0 && $9 == 0 { found = 1 } END { exit !found }' "$d/end" ||
  fail "the cube left the inventory: $(grep "item $cube " "$d/end")"
echo "cube: three potions in, one mana potion out"
