#!/bin/sh
# The Amazon's bolt at a husk in a real run: she takes the town's warp, a husk
# is spawned beside her in the maze, and right clicks aimed at the nearest
# husk follow. The client's c2s 0x0D names a husk (a monster whose 0xAC gave
# the husk's class, its number from the kit's source table), her client draws
# its own bolt (row "bolt", owned by her at level 1; the server does not
# introduce that row with 0x73), and afterwards a mode message of that husk
# (0x69-0x6C, id at bytes 1-4, action at byte 5) tells its get-hit (6) or
# death (8); the client's and the server's traces agree. Whichever husk is
# nearest is taken, so more or fewer of the maze's own monsters about do not
# matter.
# usage: BoltHuskCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT MONSTATS-SOURCE MISSILES-SOURCE
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); spawn=$(absolute "$4")
monstats=$(absolute "$5"); missiles=$(absolute "$6")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "BoltHuskCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --frames 800 --script "$script" --server-script "$spawn" --trace t --server-trace u \
  --units m --log l 2>err || fail "the run did not exit 0: $(tail -3 err)"

# A row's number in a source table: "@fill N" makes the next row N, @set
# lines are no rows.
row() {
  awk -F '\t' -v name="$1" 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
    $1 == name { print n; exit } { n++ }' "$2"
}
le16() { printf '%02x%02x' $(($1 % 256)) $(($1 / 256)); }
husk=$(row husk "$monstats")
bolt=$(row bolt "$missiles")
[ -n "$husk" ] && [ -n "$bolt" ] || fail "no husk row in $monstats or no bolt row in $missiles"

# The player's unit id from its own 0x59 (bytes 1-4).
p=$(awk '$2 == "s2c" && $3 == "59" { print substr($4, 3, 8); exit }' t)
[ -n "$p" ] || fail "no s2c 0x59 for the player"
id=$((0x$(echo "$p" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')))

# After level 21's 0x07 (level at byte 5): the husks' 0xAC (id at bytes 1-4,
# class at 5-6); a 0x0D (type at bytes 1-4, id at 5-8) naming one; then that
# husk's get-hit or death.
found=$(awk -v class="$(le16 "$husk")" '
  $3 == "07" && $2 == "s2c" && substr($4, 11, 2) == "15" { maze = 1 }
  maze && $2 == "s2c" && $3 == "ac" && substr($4, 11, 4) == class { husk[substr($4, 3, 8)] = 1 }
  $2 == "c2s" && $3 == "0d" && substr($4, 3, 8) == "01000000" && (substr($4, 11, 8) in husk) {
    aimed[substr($4, 11, 8)] = 1 }
  $2 == "s2c" && ($3 == "69" || $3 == "6a" || $3 == "6b" || $3 == "6c") && (substr($4, 3, 8) in aimed) &&
    (substr($4, 11, 2) == "06" || substr($4, 11, 2) == "08") { print substr($4, 3, 8), substr($4, 11, 2); exit }' t)
[ -n "$found" ] || fail "no c2s 0x0D at a husk followed by its get-hit or death: $(grep ' c2s 0d ' t | head -3)"
! awk -v row="$(le16 "$bolt")" '$2 == "s2c" && $3 == "73" && substr($4, 11, 4) == row { f = 1 } END { exit !f }' t ||
  fail "the server introduced a missile of row $bolt: the caster would see two"
awk -v row="$bolt" -v o="0:$id" '$2 == "missile" && $5 == row && $13 == o && $15 == 1 { f = 1 } END { exit !f }' m ||
  fail "the client drew no bolt of row $bolt by 0:$id"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "BoltHuskCheck: husk $found"
