#!/bin/sh
# The Amazon's bolt: she takes the town's warp and right-clicks ahead in the
# maze. The trace holds her c2s 0x0C, then the server's s2c 0x73 introducing
# a missile of row "amabolt" owned by her unit (type 0) at skill level 1; the
# client's and the server's traces agree.
# usage: CastBoltCheck.sh VQPLAY VQDATA SCRIPT MISSILES_SOURCE
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); missiles=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "CastBoltCheck: $*" >&2; exit 1; }
cd "$d"
"$play" "$d/data" run --seed 7 --frames 600 --script "$script" --log l --trace t --server-trace u \
  --png-at 370:cast.png 2>err || fail "the run did not exit 0: $(head -3 err)"
# The missile row's number in the kit's source table ("@fill N" makes the
# next row N; "@set" lines are no rows).
row=$(awk -F '\t' 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
  $1 == "amabolt" { print n; exit } { n++ }' "$missiles")
[ -n "$row" ] || fail "no amabolt row in $missiles"
hex=$(printf '%02x%02x' $((row % 256)) $((row / 256)))
player=$(awk '$2 == "s2c" && $3 == "59" { print substr($4, 3, 8); exit }' t)
[ -n "$player" ] || fail "no s2c 0x59 for the player"
found=$(awk -v p="$player" -v row="$hex" '
  $2 == "c2s" && $3 == "0c" { asked = 1 }
  asked && $2 == "s2c" && $3 == "73" && substr($4, 11, 4) == row && substr($4, 51, 2) == "00" &&
    substr($4, 53, 8) == p && substr($4, 61, 2) == "01" { print "cast"; exit }' t)
[ "$found" = cast ] || fail "no c2s 0x0C then s2c 0x73 of amabolt (row $row) by $player at level 1"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
