#!/bin/sh
# A talk with the town's seller in a real run: the client's 0x13 names the
# seller (the monster of class 148 its 0xAC introduced), and the server
# answers with 0x27 and 0x28 naming it; the run keeps in step.
# usage: TalkCheck.sh VQPLAY VQDATA SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "TalkCheck: $*" >&2; exit 1; }
cd "$d"
"$play" "$d/data" run --seed 4242 --frames 400 --script "$script" --log l --trace t --check-sync 2>err ||
  fail "the run did not exit 0: $(head -3 err)"
grep -q ' sync_mismatch=0$' l || fail "$(grep sync l | head -3)"
# The seller's id from its 0xAC (id at bytes 1-4, class 148 = 0x0094 at 5-6).
npc=$(awk '$2 == "s2c" && $3 == "ac" && substr($4, 11, 4) == "9400" { print substr($4, 3, 8); exit }' t)
[ -n "$npc" ] || fail "no 0xAC of the seller"
found=$(awk -v n="$npc" '
  $2 == "c2s" && $3 == "13" && substr($4, 3, 8) == "01000000" && substr($4, 11, 8) == n { asked = 1; next }
  asked && $2 == "s2c" && $3 == "27" && substr($4, 3, 2) == "01" && substr($4, 5, 8) == n { info = 1 }
  info && $2 == "s2c" && $3 == "28" && substr($4, 3, 2) == "01" && substr($4, 5, 8) == n { print "talked"; exit }' t)
[ "$found" = talked ] || fail "no 0x13 at the seller $npc answered by 0x27 and 0x28"
