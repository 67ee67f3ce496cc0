#!/bin/sh
# The rooms subcommand on the kit's maze, whose level keeps its monsters: a
# wounded monster, corpses, a dropped helm and an opened chest go when their
# room is released and come back with it, the monster under its id and with
# its life, the helm with its seed, the chest in its mode. Corpses are kept one
# in three, so of many some stay and some go. Usage:
# RoomsCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fail() { echo "$1"; cat "$work/got"; exit 1; }
{
  printf 'level 21\nroom 10 10\nspawn husk 10 10\nstat 1 1 6 5000\n'
  for y in 2 4 6 8 10 12 14 16 18 20 22 24; do printf 'spawn husk 16 %s dead\n' "$y"; done
  printf 'drop cap 11 11\nnew 3 12 10 mode 2\n'
} >"$work/in"
# The room that holds the squares, from the probe itself.
printf 'level 21\nroom 10 10\n' | "$vqsrv" "$work/data" rooms >"$work/got" 2>/dev/null
room=$(sed -n 's/^room \([0-9]*\)$/\1/p' "$work/got")
[ -n "$room" ] || fail "no room holds the squares"
printf 'release %s\nrestore %s\n' "$room" "$room" >>"$work/in"
"$vqsrv" "$work/data" rooms <"$work/in" >"$work/got" 2>"$work/err" || { cat "$work/err"; fail "rooms failed"; }
helm=$(sed -n 's/^\(item [0-9]* code cap seed [0-9]*\)$/\1/p' "$work/got" | head -1)
[ -n "$helm" ] || fail "no helm dropped"
chest=$(sed -n 's/^object \([0-9]*\) class 3 mode 2$/\1/p' "$work/got" | head -1)
[ -n "$chest" ] || fail "no open chest"
stored=$(sed -n 's/^stored monsters \([0-9]*\) items 1 units 1$/\1/p' "$work/got")
restored=$(sed -n 's/^restored monsters \([0-9]*\) items 1 units 1$/\1/p' "$work/got")
[ -n "$stored" ] && [ "$stored" = "$restored" ] || fail "stored and restored differ"
# The living one, and of twelve corpses at least one kept and one dropped.
[ "$stored" -ge 2 ] && [ "$stored" -le 12 ] || fail "kept $stored monsters: corpses are kept one in three"
after=$(sed -n '/^restored/,$p' "$work/got")
printf '%s\n' "$after" | grep -qx 'monster 1 class [0-9]* mode 1 life 5000' || fail "the monster lost its id or life"
[ "$(printf '%s\n' "$after" | grep -c ' mode 12 life ')" = $((stored - 1)) ] || fail "the corpses did not come back dead"
printf '%s\n' "$after" | grep -qx "$helm" || fail "the helm lost its id or seed"
printf '%s\n' "$after" | grep -qx 'object [0-9]* class 3 mode 2' || fail "the chest came back closed"
# One seed keeps the same corpses.
"$vqsrv" "$work/data" rooms <"$work/in" >"$work/again" 2>/dev/null
cmp -s "$work/got" "$work/again" || fail "two runs of one seed differ"
echo "rooms: kept $stored monsters, the helm and the open chest"
