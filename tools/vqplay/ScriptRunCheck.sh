#!/bin/sh
# Real runs of the scripts past the first milestone, one check a kind:
#   fight: the figure takes the town's warp and stands still in the maze. After
#     the client learns of the maze's rooms, a monster walks at the player's
#     unit (s2c 0x68 naming it) and then strikes it (0x6C with an attack action
#     naming it); the run keeps in step with the server; the picture late in
#     the run differs from the same run without monsters.
#   cast: the Amazon takes the town's warp and right-clicks ahead in the maze.
#     The trace holds her c2s 0x0C; after it her client draws one missile of
#     row "bolt" (its number from the kit's source table, where "@fill N"
#     makes the next row N) owned by her unit (type 0) at skill level 1, made
#     by her own skill's do phase: the server does not introduce that row
#     (no s2c 0x73 of it), so she sees one bolt, not two; the client's and
#     the server's traces agree.
#   talk: the client's 0x13 names the town's seller (the monster of class 148
#     its 0xAC introduced), and the server answers with 0x27 and 0x28 naming
#     it; the run keeps in step.
#   crate: the client's 0x13 names the town's crate (the object of class 7
#     its 0x51 introduced), and the server's 0x0E on it tells mode 1, later
#     mode 2; the client's and the server's traces agree; the picture before
#     the click differs from the one after the crate opened.
# usage: ScriptRunCheck.sh fight|cast|talk|crate VQPLAY VQDATA SCRIPT [MISSILES_SOURCE]
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
kind="$1"; play=$(absolute "$2"); vqdata="$3"; script=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "ScriptRunCheck $kind: $*" >&2; exit 1; }

# A run into folder $1 (the other arguments go to vqplay run), in step.
run() {
  dir=$1
  shift
  mkdir -p "$d/$dir"
  (cd "$d/$dir" && "$play" "$d/data" run --script "$script" --log l --trace t "$@" 2>err) ||
    fail "$dir: the run did not exit 0: $(grep -m1 'sync\|halt' "$d/$dir/l" "$d/$dir/err" || true)"
  case " $* " in
    *" --check-sync "*) grep -q ' sync_mismatch=0$' "$d/$dir/l" || fail "$dir: $(grep sync "$d/$dir/l" | head -3)" ;;
  esac
}
# The player's unit id from its own 0x59 (bytes 1-4, little-endian), the
# first one the client gets.
player() {
  p=$(awk '$2 == "s2c" && $3 == "59" { print substr($4, 3, 8); exit }' "$1")
  [ -n "$p" ] || fail "no s2c 0x59 for the player"
  echo "$p"
}

case "$kind" in
fight)
  run with --seed 4242 --frames 2000 --check-sync --png-at 1800:fight.png
  run without --seed 4242 --frames 2000 --check-sync --png-at 1800:fight.png -- -nm
  cd "$d/with"
  p=$(player t)
  # After the first 0x07 of level 21 (byte 5): a 0x68 whose target (type at
  # byte 10, id at bytes 11-14) is the player, then a 0x6C whose action (byte
  # 5) is 10 or 16 and whose target (type at byte 6, id at 7-10) is the player.
  found=$(awk -v p="$p" '
    $2 != "s2c" { next }
    $3 == "07" && substr($4, 11, 2) == "15" { maze = 1 }
    maze && $3 == "68" && substr($4, 21, 2) == "00" && substr($4, 23, 8) == p { walked = 1 }
    walked && $3 == "6c" && (substr($4, 11, 2) == "0a" || substr($4, 11, 2) == "10") &&
      substr($4, 13, 2) == "00" && substr($4, 15, 8) == p { print "struck"; exit }' t)
  [ "$found" = struck ] || fail "no 0x68 then 0x6C at the player $p after level 21's rooms"
  ! cmp -s fight.png "$d/without/fight.png" || fail "the fight looks like the run without monsters"
  ;;
cast)
  missiles=$(absolute "$5")
  run cast --seed 7 --frames 600 --server-trace u --units m --png-at 370:cast.png
  cd "$d/cast"
  row=$(awk -F '\t' 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
    $1 == "bolt" { print n; exit } { n++ }' "$missiles")
  [ -n "$row" ] || fail "no bolt row in $missiles"
  hex=$(printf '%02x%02x' $((row % 256)) $((row / 256)))
  p=$(player t)
  # The id in decimal, as the unit lines give it.
  id=$((0x$(echo "$p" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')))
  grep -q '^[0-9]* c2s 0c ' t || fail "no c2s 0x0C"
  ! awk -v row="$hex" '$2 == "s2c" && $3 == "73" && substr($4, 11, 4) == row { found = 1 } END { exit !found }' t ||
    fail "the server introduced a missile of row $row: the caster would see two"
  # The unit lines' missiles of the row by her, each id once: the one cast.
  bolts=$(awk -v row="$row" -v o="0:$id" '
    $2 == "missile" && $5 == row && $13 == o && $15 == 1 && !seen[$3]++ { n++ } END { print n + 0 }' m)
  [ "$bolts" -eq 1 ] || fail "$bolts client missiles of row $row by 0:$id at level 1, not 1"
  "$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
  ;;
talk)
  run talk --seed 4242 --frames 400 --check-sync
  cd "$d/talk"
  # The seller's id from its 0xAC (id at bytes 1-4, class 148 = 0x0094 at 5-6).
  npc=$(awk '$2 == "s2c" && $3 == "ac" && substr($4, 11, 4) == "9400" { print substr($4, 3, 8); exit }' t)
  [ -n "$npc" ] || fail "no 0xAC of the seller"
  found=$(awk -v n="$npc" '
    $2 == "c2s" && $3 == "13" && substr($4, 3, 8) == "01000000" && substr($4, 11, 8) == n { asked = 1; next }
    asked && $2 == "s2c" && $3 == "27" && substr($4, 3, 2) == "01" && substr($4, 5, 8) == n { info = 1 }
    info && $2 == "s2c" && $3 == "28" && substr($4, 3, 2) == "01" && substr($4, 5, 8) == n { print "talked"; exit }' t)
  [ "$found" = talked ] || fail "no 0x13 at the seller $npc answered by 0x27 and 0x28"
  ;;
crate)
  run crate --seed 7 --frames 400 --server-trace u --png-at 40:closed.png --png-at 390:open.png
  cd "$d/crate"
  # The crate's id from its 0x51 (type 2 at byte 1, id at bytes 2-5, class 7 =
  # 0x0007 at 6-7).
  crate=$(awk '$2 == "s2c" && $3 == "51" && substr($4, 3, 2) == "02" && substr($4, 13, 4) == "0700" {
    print substr($4, 5, 8); exit }' t)
  [ -n "$crate" ] || fail "no 0x51 of the crate"
  # 0x0E: type 2 at byte 1, id at 2-5, kind 3 at 6, the mode at bytes 8-11.
  found=$(awk -v c="$crate" '
    $2 == "c2s" && $3 == "13" && substr($4, 3, 8) == "02000000" && substr($4, 11, 8) == c { asked = 1; next }
    asked && $2 == "s2c" && $3 == "0e" && substr($4, 3, 10) == "02" c && substr($4, 17, 8) == "01000000" { operating = 1 }
    operating && $2 == "s2c" && $3 == "0e" && substr($4, 3, 10) == "02" c && substr($4, 17, 8) == "02000000" {
      print "opened"; exit }' t)
  [ "$found" = opened ] || fail "no 0x13 at the crate $crate answered by 0x0E of mode 1, then of mode 2"
  "$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
  ! cmp -s closed.png open.png || fail "the crate looks the same before the click and after it opened"
  ;;
*) fail "the kind is fight, cast, talk or crate" ;;
esac
