#!/bin/sh
# The first milestone's fight: the figure takes the town's warp and stands
# still in the maze. After the client learns of the maze's rooms, a monster
# walks at the player's unit (s2c 0x68 naming it) and then strikes it (0x6C
# with an attack action naming it); the run keeps in step with the server;
# the picture late in the run differs from the same run without monsters.
# usage: FightCheck.sh VQPLAY VQDATA SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "FightCheck: $*" >&2; exit 1; }

run() {
  mkdir -p "$d/$1"
  dir=$1
  shift
  (cd "$d/$dir" && "$play" "$d/data" run --seed 4242 --script "$script" --frames 2000 --log f.log --trace c.tsv \
    --check-sync --png-at 1800:fight.png "$@" 2>err) ||
    fail "$dir: the run did not exit 0: $(grep -m1 'sync\|halt' "$d/$dir/f.log" "$d/$dir/err" || true)"
  grep -q ' sync_mismatch=0$' "$d/$dir/f.log" || fail "$dir: $(grep sync "$d/$dir/f.log" | head -3)"
}
run with
run without -- -nm
cd "$d/with"
# The player's unit id from its own 0x59 (bytes 1-4, little-endian), the
# first one the client gets.
player=$(awk '$2 == "s2c" && $3 == "59" { print substr($4, 3, 8); exit }' c.tsv)
[ -n "$player" ] || fail "no s2c 0x59 for the player"
# After the first 0x07 of level 21 (byte 5): a 0x68 whose target (type at
# byte 10, id at bytes 11-14) is the player, then a 0x6C whose action (byte 5)
# is 10 or 16 and whose target (type at byte 6, id at 7-10) is the player.
found=$(awk -v p="$player" '
  $2 != "s2c" { next }
  $3 == "07" && substr($4, 11, 2) == "15" { maze = 1 }
  maze && $3 == "68" && substr($4, 21, 2) == "00" && substr($4, 23, 8) == p { walked = 1 }
  walked && $3 == "6c" && (substr($4, 11, 2) == "0a" || substr($4, 11, 2) == "10") &&
    substr($4, 13, 2) == "00" && substr($4, 15, 8) == p { print "struck"; exit }' c.tsv)
[ "$found" = struck ] || fail "no 0x68 then 0x6C at the player $player after level 21's rooms"
! cmp -s fight.png "$d/without/fight.png" || fail "the fight looks like the run without monsters"
