#!/bin/sh
# The npc subcommand and the store soak: a level-40 player's act-0 vendor
# store within the act's cap, a purchase and its sale back answered with the
# gold they leave, refusals for missing gold, another store's item and a
# vendor who does not repair; the restock wait; the soak of random dealings.
# Usage: NpcCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/s" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }

printf 'player 3 level 40 gold 100000\nnpc 148\ntalk 1\nopen 1\n' >"$work/in"
"$vqsrv" "$work/s" npc <"$work/in" >"$work/got" 2>"$work/err" || { fail "npc: exit $?"; cat "$work/err"; }
n=$(grep -c '^item ' "$work/got" || true)
[ "$(sed -n 4p "$work/got")" = "store $n" ] && [ "$n" -gt 0 ] || fail "store line: $(sed -n 4p "$work/got") for $n items"
awk '$1 == "item" { for (i = 1; i < NF; i++) { if ($i == "q" && $(i + 1) > 4) bad = 1; if ($i == "lvl" && $(i + 1) > 12) bad = 1 } }
  END { exit bad }' "$work/got" || fail "store items above quality 4 or level 12: $(grep '^item' "$work/got" | tr '\n' ' ')"

# One item bought, then sold back; the other stores' and refusals.
line=$(grep '^item ' "$work/got" | grep -v ' hp1 \| aqv \| isc ' | head -1)
id=$(echo "$line" | cut -d' ' -f2)
price=$(echo "$line" | awk '{ for (i = 1; i < NF; i++) if ($i == "price") print $(i + 1) }')
cat "$work/in" >"$work/in2"
printf 'buy 1 %s\n' "$id" >>"$work/in2"
"$vqsrv" "$work/s" npc <"$work/in2" >"$work/got2"
bought=$(tail -1 "$work/got2")
new=$(echo "$bought" | cut -d' ' -f4)
[ "$bought" = "result 4 0 $new $((100000 - price))" ] || fail "buy of $id at $price: $bought"
printf 'sell 1 %s\ngold\n' "$new" >>"$work/in2"
"$vqsrv" "$work/s" npc <"$work/in2" >"$work/got2"
sold=$(tail -2 "$work/got2" | head -1)
gold=$(tail -1 "$work/got2" | cut -d' ' -f2)
[ "$sold" = "result 3 1 $new $gold" ] && [ "$gold" -gt $((100000 - price)) ] || fail "sale of $new: $sold (gold $gold)"
# Naming the smith's item at the vendor.
printf 'player 3 level 40 gold 100000\nnpc 148\nnpc 154\ntalk 2\nopen 2\n' >"$work/in3"
"$vqsrv" "$work/s" npc <"$work/in3" >"$work/got3"
smith=$(grep '^item ' "$work/got3" | head -1 | cut -d' ' -f2)
printf 'talk 1\nbuy 1 %s\n' "$smith" >>"$work/in3"
"$vqsrv" "$work/s" npc <"$work/in3" >"$work/got3"
tail -1 "$work/got3" | grep -q "^result 0 7 $smith 100000\$" || fail "another store's item $smith: $(tail -1 "$work/got3")"
printf 'player 3 level 40 gold 10\nnpc 148\ntalk 1\nopen 1\nbuy 1 1\nrepair 1 all\n' | "$vqsrv" "$work/s" npc >"$work/got7"
tail -2 "$work/got7" | head -1 | grep -q '^result 0 12 -1 10$' || fail "buy without the gold: $(tail -2 "$work/got7" | head -1)"
tail -1 "$work/got7" | grep -q '^result 0 9 -1 10$' || fail "repair at a vendor who does not: $(tail -1 "$work/got7")"

# Another player in town: the restock is pending only after 240,000 ms.
printf 'player 3 level 10\nnpc 148\ntalk 1\nopen 1\nplayer 3\nleave town\nproxy 148\nwait 240001\nleave town\nproxy 148\n' |
  "$vqsrv" "$work/s" npc >"$work/got4"
grep '^proxy' "$work/got4" | sed -n 1p | grep -q ' pending 0 ' || fail "pending at once: $(grep '^proxy' "$work/got4" | tr '\n' ' ')"
grep '^proxy' "$work/got4" | sed -n 2p | grep -q ' pending 1 ' || fail "not pending after the wait: $(grep '^proxy' "$work/got4" | tr '\n' ' ')"

# A hire at the act-1 seller of a classic game (its row of twelve names): one
# of its names for its price, the same name
# twice refused, a name past its row refused.
printf 'player 3 level 40 gold 100000\nnpc 150\ntalk 1\nhire 1 7700\nhire 1 7700\nhire 1 7712\n' |
  "$vqsrv" "$work/s" npc --classic >"$work/got6"
hired=$(tail -3 "$work/got6" | head -1)
echo "$hired" | grep -q '^result 0 5 [0-9]* [0-9]*$' || fail "hire: $hired"
left=$(echo "$hired" | cut -d' ' -f5)
[ "$left" -lt 100000 ] || fail "the hire cost nothing: $hired"
tail -2 "$work/got6" | grep -c "^result 0 9 -1 $left\$" | grep -qx 2 || fail "refused hires: $(tail -2 "$work/got6" | tr '\n' ' ')"

# Bad lines answer an error and go on.
printf 'open 1\nplayer 9\nnpc 68\n' | "$vqsrv" "$work/s" npc >"$work/got5"
[ "$(grep -c '^error: ' "$work/got5")" = 3 ] || fail "bad lines: $(tr '\n' ' ' <"$work/got5")"

"$vqsrv" "$work/s" store-soak --seed 11 --ops 50000 >"$work/soak" || fail "store-soak: exit $? $(cat "$work/soak")"
grep -q '"mismatches": 0}' "$work/soak" || fail "store-soak: $(cat "$work/soak")"
exit $fails
