#!/bin/sh
# The items subcommand and the item soak: one item made twice from equal
# seeds, gold amounts, a classic game's refusal, a record read back by
# vqrules, the ground's expiry and its sweep, drops of the broken kits, and
# the soak of re-made items; the player's item modes and their soak.
# Usage: ItemsCheck.sh VQSRV VQDATA VQRULES
set -eu
vqsrv=$1
vqdata=$2
vqrules=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/s" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }

run() {  # kit, options: the answers to $work/in in $work/got
  kit=$1
  shift
  "$vqsrv" "$work/$kit" items "$@" <"$work/in" >"$work/got" 2>"$work/err" || { fail "items $*: exit $?"; cat "$work/err"; }
}

# Equal seeds and parameters: equal items but their ids.
printf 'create swd quality 4 level 30 seeds 5 6\ncreate swd quality 4 level 30 seeds 5 6\n' >"$work/in"
run s
a=$(sed -n 1p "$work/got" | cut -d' ' -f1,3-)
b=$(sed -n 2p "$work/got" | cut -d' ' -f1,3-)
[ "$a" = "$b" ] || fail "equal seeds: \"$a\" and \"$b\""
[ "$(sed -n 1p "$work/got" | cut -d' ' -f2)" != "$(sed -n 2p "$work/got" | cut -d' ' -f2)" ] || fail "one id twice"

# Gold: 10-59 at level 10 (over seeds), and a wanted amount.
: >"$work/in"
for s in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do echo "create gld level 10 seeds $s $s" >>"$work/in"; done
echo "create gld quantity 250" >>"$work/in"
run s
head -20 "$work/got" | awk '{ for (i = 1; i < NF; i++) if ($i == "gold") g = $(i + 1); if (g < 10 || g > 59) bad = 1 }
  END { exit bad }' || fail "gold outside 10-59: $(head -20 "$work/got" | tr '\n' ' ')"
tail -1 "$work/got" | grep -q ' gold 250$' || fail "wanted gold: $(tail -1 "$work/got")"

# An expansion row in a classic game.
echo "create ax2" >"$work/in"
run s --classic
[ "$(cat "$work/got")" = refused ] || fail "classic ax2: $(cat "$work/got")"

# A record in a file, decoded by vqrules.
printf 'create swd quality 4 level 30 seeds 5 6\nrecord 1\n' >"$work/in"
run s
perl -e 'print pack("H*", $ARGV[0])' "$(sed -n 2p "$work/got" | cut -d' ' -f2)" >"$work/record.bin"
"$vqrules" "$work/s" item-decode "$work/record.bin" >"$work/decoded" 2>&1 || fail "item-decode: exit $?"
grep -q '^code swd$' "$work/decoded" || fail "decoded code: $(head -5 "$work/decoded")"
grep -q '^quality 4$' "$work/decoded" || fail "decoded quality: $(head -8 "$work/decoded")"

# A ground item's expiry, the sweep at the first 1500th frame past it.
printf 'player 0\ncreate gld level 5\nground 1\nframes 14999\nframes 1501\n' >"$work/in"
run s
printf '%s\n' 'unit 0 1' 'expires 15000' 'frame 14999' 'gone 1' 'frame 16500' >"$work/want"
{ head -1 "$work/got"; sed 1,2d "$work/got"; } | diff -u "$work/want" - || fail "ground and sweep differ"

# The player's item modes: a helm picked up is worn (by a paladin, strong
# enough for it), taken off onto the cursor and dropped; an unidentified helm
# and a sword he is too weak for are refused; every step leaves each item in
# one place.
printf '%s\n' 'player 3' 'create hlm quality 2' 'ground 1' 'pick 1' 'where 1' 'sent' 'check' 'unequip 1' \
  'where 1' 'check' 'drop 1' 'where 1' 'check' 'pick 77' 'create swd quality 2' 'ground 2' 'pick 2 cursor' \
  'equip 2 4' 'check' 'pick 1' >"$work/in"
run s
got() { sed -n "$1p" "$work/got"; }
[ "$(got 4)" = ok ] || fail "pick: $(got 4)"
got 5 | grep -q '^at 1 page 255 .* loc 1 ' || fail "worn: $(got 5)"
got 6 | grep -q '^s2c 9d06' || fail "sent: $(got 6)"
got 9 | grep -q '^at 4 ' || fail "unequipped: $(got 9)"
got 12 | grep -q '^at 3 ' || fail "dropped: $(got 12)"
[ "$(got 14)" = "refused out 1" ] || fail "a missing id: $(got 14)"
[ "$(got 17)" = ok ] || fail "picked onto the cursor: $(got 17)"
[ "$(got 18)" = "refused out 0" ] || fail "the weak player's sword: $(got 18)"
[ "$(got 20)" = "refused out 0" ] || fail "a pick-up while holding: $(got 20)"
[ "$(grep -c '^ok$' "$work/got")" = 8 ] || fail "not ok throughout: $(cat "$work/got")"
! grep -q '^bad' "$work/got" || fail "check: $(grep '^bad' "$work/got")"

# The belt, use and transmogrify commands: a potion belted, taken back and
# belted again; a stored item transmogrified; every step leaves each item in
# one place.
printf '%s\n' 'player 0' 'create hp1 quality 2' 'ground 1' 'pick 1 cursor' 'belt 1 2' 'where 1' 'unbelt 1' \
  'belt 1 2' 'create tmg quality 2' 'ground 2' 'pick 2' 'transmog 2' 'where 2' 'check' 'usebelt 1' 'where 1' \
  'check' 'use 77' >"$work/in"
run s
[ "$(got 5)" = ok ] || fail "belt: $(got 5)"
got 6 | grep -q '^at 2 page 255 x 2 ' || fail "belted: $(got 6)"
[ "$(got 7)" = ok ] && [ "$(got 8)" = ok ] || fail "unbelt and belt: $(got 7) $(got 8)"
[ "$(got 12)" = ok ] && [ "$(got 13)" = none ] || fail "transmog: $(got 12) $(got 13)"
[ "$(got 14)" = ok ] && [ "$(got 17)" = ok ] || fail "check: $(got 14) $(got 17)"
[ "$(got 15)" = ok ] && [ "$(got 16)" = none ] || fail "the belt potion used: $(got 15) $(got 16)"
[ "$(got 18)" = "refused out 1" ] || fail "a missing id used: $(got 18)"

# The hireling's potions from the belt: the kit's types 80 and 81 are taken
# with the hireling asked for (the player drinks them, having none), a
# mana potion is refused so, by the command and by 0x26, and drunk without.
# Each step's announcements go out before the next, as frames between would.
printf '%s\n' 'player 0' 'create hs1 quality 2' 'create hn1 quality 2' 'create mp1 quality 2' 'ground 1' \
  'ground 2' 'ground 3' 'sent' 'pick 1 cursor' 'sent' 'belt 1 0' 'pick 2 cursor' 'sent' 'belt 2 1' \
  'pick 3 cursor' 'sent' 'belt 3 2' 'sent' 'usebelt 1 merc' 'usebelt 2 merc' 'usebelt 3 merc' \
  'msg 26030000000100000000000000' 'where 3' 'msg 26030000000000000000000000' 'where 3' 'check' >"$work/in"
run s
answers=$(grep -E '^(ok|refused|result|at |none)' "$work/got" | tail -9 | cut -d' ' -f1-6 | tr '\n' ',')
[ "$answers" = "ok,ok,ok,refused out 0,result 0,at 2 page 255 x 2,result 0,none,ok," ] ||
  fail "hireling potions: $answers"

# Picked up and belted before one update: announced as belted (0x9C action
# 14), its position kept.
printf '%s\n' 'player 0' 'create hp1 quality 2' 'ground 1' 'sent' 'pick 1 cursor' 'belt 1 6' 'sent' 'where 1' \
  'check' >"$work/in"
run s
grep -q '^s2c 9c0e' "$work/got" && ! grep -q '^s2c 9c01' "$work/got" ||
  fail "belted in one update: $(grep '^s2c' "$work/got")"
grep -q '^at 2 page 255 x 6 y 0 ' "$work/got" || fail "belt position: $(grep '^at ' "$work/got")"
[ "$(tail -1 "$work/got")" = ok ] || fail "check after belting: $(tail -1 "$work/got")"

# Taken from the grid or the belt and belted before one update: announced
# as belted, not as taken to the cursor (0x9D action 5, 0x9C action 15).
for moved in 'place 1 0 0 0,take 1,s2c 9d05' 'belt 1 3,unbelt 1,s2c 9c0f'; do
  first=${moved%%,*} rest=${moved#*,} taken=${rest%%,*} stale=${rest#*,}
  printf '%s\n' 'player 0' 'create hp1 quality 2' 'ground 1' 'sent' 'pick 1 cursor' "$first" 'sent' "$taken" \
    'belt 1 6' 'sent' 'where 1' 'check' >"$work/in"
  run s
  sed -n '/^s2c 9c04\|^s2c 9c0e/,$p' "$work/got" | tail -n +2 >"$work/later"
  grep -q '^s2c 9c0e' "$work/later" && ! grep -q "^$stale" "$work/later" ||
    fail "$taken and belted in one update: $(grep '^s2c' "$work/got")"
  grep -q '^at 2 page 255 x 6 y 0 ' "$work/got" || fail "$taken, belt position: $(grep '^at ' "$work/got")"
  [ "$(tail -1 "$work/got")" = ok ] || fail "$taken, check after belting: $(tail -1 "$work/got")"
done

# Every item message at every length but its own answers 3 and moves
# nothing: a stored ring (item 1) and a potion on the cursor (item 2).
printf '%s\n' 'player 0' 'create rin quality 2' 'create hp1 quality 2' 'ground 1' 'pick 1' 'ground 2' \
  'pick 2 cursor' 'where 1' 'where 2' >"$work/in"
for pair in 17:5 18:17 19:5 1a:9 1b:9 1c:3 1d:9 1e:9 1f:17 20:13 21:9 22:5 23:9 24:5 25:9 26:13 27:9 28:9 \
  29:9 2a:9 60:1 63:5; do
  id=${pair%:*}
  own=${pair#*:}
  for length in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    [ "$length" = "$own" ] && continue
    echo "$id $length" | awk '{ printf "msg %s%s\n", $1, substr("02000000010000000000000000000000000000000000", 1, ($2 - 1) * 2) }' >>"$work/in"
  done
done
printf '%s\n' 'where 1' 'where 2' 'check' >>"$work/in"
run s
[ "$(grep '^result' "$work/got" | sort -u)" = "result 3" ] || fail "a wrong length: $(grep '^result' "$work/got" | sort | uniq -c)"
[ "$(grep -c '^result 3$' "$work/got")" = $((22 * 19)) ] || fail "lengths answered: $(grep -c '^result' "$work/got")"
# Mode, page, body location and flags stay (a cursor item's square and the
# announcement flags go with the first message's update).
[ "$(grep '^at ' "$work/got" | head -2 | cut -d' ' -f2,4,10,12)" = "$(grep '^at ' "$work/got" | tail -2 | cut -d' ' -f2,4,10,12)" ] ||
  fail "an item moved: $(grep '^at ' "$work/got")"
[ "$(tail -1 "$work/got")" = ok ] || fail "check after the lengths: $(tail -1 "$work/got")"

# The corpse: a worn helm leaves with the corpse (made again under a new id)
# and is taken back to its location; without a corpse there is nothing to
# take back.
printf '%s\n' 'player 3' 'create hlm quality 2' 'ground 1' 'pick 1' 'takeback' 'corpse' 'where 1' 'check' \
  'takeback' 'check' 'unequip 1' >"$work/in"
run s
got 5 | grep -q '^error: takeback needs a corpse' || fail "takeback without a corpse: $(got 5)"
[ "$(got 6)" = ok ] && [ "$(got 7)" = none ] || fail "corpse: $(got 6) $(got 7)"
[ "$(got 9)" = "result 1" ] && [ "$(got 11)" = ok ] || fail "takeback: $(got 9) $(got 11)"
! grep -q '^bad' "$work/got" || fail "corpse check: $(grep '^bad' "$work/got")"

# The item-mode soak: no mismatch over four seeds (the first alone but in the
# long checks' whole run).
seeds=5
if [ "${VQ_LONG:-}" = 1 ]; then seeds="5 1 2 3"; fi
for seed in $seeds; do
  "$vqsrv" "$work/s" item-mode-soak --seed $seed --ops 100000 >"$work/msoak" 2>"$work/err" ||
    { fail "item-mode-soak seed $seed: exit"; cat "$work/err"; }
  grep -q '"mismatches": 0' "$work/msoak" || fail "item-mode-soak seed $seed: $(cat "$work/msoak")"
done
# The same through the client's messages and the dispatcher.
"$vqsrv" "$work/s" item-mode-soak --seed 5 --ops 100000 --messages >"$work/msoak" 2>"$work/err" ||
  { fail "item-mode-soak --messages: exit"; cat "$work/err"; }
grep -q '"mismatches": 0' "$work/msoak" || fail "item-mode-soak --messages: $(cat "$work/msoak")"

# Drops of the broken kits: a chain past the walk's frames stops with a log
# line and drops what it made; divisors of 0 count as 1.
"$vqdata" make "$work/b" --broken=tc-cycle >/dev/null
printf 'player 0\ndrop "Chain 70"\n' >"$work/in"
run b
sed -n 2p "$work/got" | grep -q '^drop [0-9]*$' || fail "chain drop: $(cat "$work/got")"
"$vqdata" make "$work/z" --broken=itemratio-zerodiv >/dev/null
printf 'player 0\nroll swd 30\nroll hlm 1 mf 300\n' >"$work/in"
run z
[ "$(grep -c '^quality [1-7]$' "$work/got")" = 2 ] || fail "zero divisors: $(cat "$work/got")"

# The players of the game scale a class's no-drop weight: the kit's "Act 1
# Chest A" (no-drop 19 against 18, its entries always dropping) drops nothing
# 19 of 37 times for one player; a game of eight players without a killer
# counts p = 1 + (8 - 1) / 2 = 4, q = (19/37)^4, no-drop floor(18q / (1 - q)) = 1,
# so 1 of 19. 3,000 drops each, within three standard deviations.
for case in "1 1540 82" "8 158 37"; do
  set -- $case
  { echo 'player 0'; i=0; while [ $i -lt 3000 ]; do echo "drop \"Act 1 Chest A\" players $1 sweep"; i=$((i + 1)); done; } >"$work/in"
  run s
  none=$(grep -c '^drop 0$' "$work/got" || true)
  [ $((none - $2)) -le "$3" ] && [ $(($2 - none)) -le "$3" ] || fail "players $1: $none of 3000 dropped nothing, not $2 +- $3"
done

# The soak: no mismatch, every quality 1-7 met.
"$vqsrv" "$work/s" item-soak --seed 7 --count 20000 >"$work/soak" 2>"$work/err" || { fail "item-soak: exit"; cat "$work/err"; }
grep -q '"mismatches": 0' "$work/soak" || fail "soak: $(cat "$work/soak")"
sed 's/.*"qualities": \[\(.*\)\].*/\1/' "$work/soak" | tr -d ' ' | awk -F, '{ for (i = 1; i <= 7; i++) if ($i < 1) bad = 1 }
  END { exit bad }' || fail "a quality never made: $(cat "$work/soak")"

exit $fails
