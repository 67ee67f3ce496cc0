#!/bin/sh
# The quests subcommand: the 41 records in list order (the act-sequence
# records 40..37, then the quest table's rows 36 down to 0); a first player
# whose record has bit 0 of index 1 closes quest 1 and a later player's
# message 0x5E carries 0 for row 1; a timer of interval 3 runs at updates 4,
# 8 and 12; a script behind the hearing; the quest services; then the missile soak of 2000 missiles. Usage: QuestsCheck.sh VQSRV VQDATA
set -eu
vqsrv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0
flags=$(printf '0000'; printf '0100'; i=0; while [ $i -lt 92 ]; do printf '00'; i=$((i + 1)); done)
printf 'player A flags %s\nrecords\ntimer 3 3\nupdates 13\n' "$flags" | "$vqsrv" "$work/data" quests >"$work/got" 2>"$work/err" ||
  { echo "quests: exit $?"; cat "$work/err"; exit 1; }
ids=$(awk '$1 == "quest" { printf "%s ", $2 }' "$work/got")
want="40 39 38 37 36 35 34 33 32 31 29 25 24 23 22 21 28 20 19 18 17 16 15 14 27 26 13 12 11 10 9 8 7 30 6 5 4 3 2 1 0 "
[ "$ids" = "$want" ] || { echo "records: $ids"; fails=$((fails + 1)); }
grep -q '^quest 1 act 0 avail 0 active 0 shown 0 ' "$work/got" || { echo "quest 1 not closed"; fails=$((fails + 1)); }
runs=$(awk '$1 == "timer" { printf "%s ", $4 }' "$work/got")
[ "$runs" = "4 8 12 " ] || { echo "timer runs: $runs"; fails=$((fails + 1)); }
# The scripts run behind the session's hearing: NPC 148's task told moves
# quest 1 to state 2; the row without a quest keeps its shared index 29.
printf 'player Hero new\nrecords\nevent 11 Hero unit 148 a 148 b 64\nrecords\n' |
  "$vqsrv" "$work/data" quests >"$work/scripts" 2>"$work/err" || { echo "quests (scripts): exit $?"; cat "$work/err"; exit 1; }
grep -qx 'quest 30 act 0 avail 1 active 1 shown 0 state 0 flag 29' "$work/scripts" || { echo "scripts: quest 30"; fails=$((fails + 1)); }
[ "$(grep '^quest 1 ' "$work/scripts" | awk '{ print $12 }' | tr '\n' ' ')" = "1 2 " ] ||
  { echo "scripts: quest 1 $(grep '^quest 1 ' "$work/scripts" | tr '\n' ' ')"; fails=$((fails + 1)); }
# The second act's records as their scripts fill them: the staff's parts
# start shown 13, the lair quest open in state 1 with its next quest 13.
grep -qx 'quest 9 act 1 avail 1 active 1 shown 13 state 0 flag 10' "$work/scripts" &&
  grep -qx 'quest 8 act 1 avail 1 active 1 shown 0 state 1 flag 9' "$work/scripts" &&
  grep -qx 'quest 7 act 1 avail 1 active 1 shown 0 state 0 flag 8' "$work/scripts" &&
  grep -qx 'quest 38 act 1 avail 0 active 1 shown 0 state 0 flag 42' "$work/scripts" ||
  { echo "scripts: act 2 $(grep '^quest \(7\|8\|9\|38\) ' "$work/scripts" | tr '\n' ' ')"; fails=$((fails + 1)); }
# The fourth and fifth acts' records as their scripts fill them: the first
# boss quests of both acts open with the game (state 1), the others wait;
# in an expansion game a player reaching level 110 from the fifth act's town
# moves the fifth act's first quest to state 3.
for line in 'quest 21 act 3 avail 1 active 1 shown 0 state 0 flag 24' 'quest 22 act 3 avail 1 active 1 shown 0 state 1 flag 25' \
  'quest 23 act 3 avail 1 active 1 shown 0 state 0 flag 26' 'quest 24 act 3 avail 1 active 1 shown 0 state 0 flag 27' \
  'quest 29 act 3 avail 1 active 1 shown 0 state 0 flag 33' 'quest 31 act 4 avail 1 active 1 shown 0 state 1 flag 35' \
  'quest 32 act 4 avail 1 active 1 shown 0 state 0 flag 36'; do
  grep -qx "$line" "$work/scripts" || { echo "scripts: acts 4 and 5: no '$line'"; fails=$((fails + 1)); }
done
printf 'player Hero new\nevent 3 Hero a 109 b 110\nrecords\n' |
  "$vqsrv" "$work/data" quests --expansion >"$work/act5" 2>"$work/err" || { echo "quests (act 5): exit $?"; cat "$work/err"; exit 1; }
grep -qx 'quest 31 act 4 avail 1 active 1 shown 0 state 3 flag 35' "$work/act5" ||
  { echo "act 5: $(grep '^quest 31 ' "$work/act5")"; fails=$((fails + 1)); }
# The way from level 131 to the act boss's level stays closed until the
# watcher has met a player.
printf 'player Hero new\ncanwarp Hero 131 132\n' | "$vqsrv" "$work/data" quests --expansion >"$work/way" 2>"$work/err" ||
  { echo "quests (the boss's way): exit $?"; cat "$work/err"; exit 1; }
[ "$(tail -n 1 "$work/way")" = "1" ] || { echo "the boss's way: $(tail -n 1 "$work/way")"; fails=$((fails + 1)); }
# The third act's: the parts quest starts shown 1, the tome and arrival
# quests and the act's sequence record wait in state 0.
grep -qx 'quest 16 act 2 avail 1 active 1 shown 1 state 0 flag 18' "$work/scripts" &&
  grep -qx 'quest 15 act 2 avail 1 active 1 shown 0 state 0 flag 17' "$work/scripts" &&
  grep -qx 'quest 14 act 2 avail 1 active 1 shown 0 state 0 flag 16' "$work/scripts" &&
  grep -qx 'quest 39 act 2 avail 0 active 1 shown 0 state 0 flag 42' "$work/scripts" ||
  { echo "scripts: act 3 $(grep '^quest \(14\|15\|16\|39\) ' "$work/scripts" | tr '\n' ' ')"; fails=$((fails + 1)); }
# The way, the act boss and the walker's event wait in state 0; the walker's
# record keeps the row's old index field.
for line in 'quest 19 act 2 avail 1 active 1 shown 0 state 0 flag 21' 'quest 20 act 2 avail 1 active 1 shown 0 state 0 flag 22' \
  'quest 28 act 2 avail 1 active 1 shown 0 state 0 flag 16'; do
  grep -qx "$line" "$work/scripts" || { echo "scripts: act 3: no '$line'"; fails=$((fails + 1)); }
done
# The first quest's level: every monster of level 8 killed after the task
# was told and the level entered finishes quest 1 (state 4), since every
# room of the level was populated; a second clear finds nobody left and an
# unknown level is refused.
printf 'player Hero new\nevent 11 Hero unit 148 a 148 b 64\nevent 3 Hero a 1 b 8\nrecords\nclear Hero 8\nrecords\nclear Hero 8\nclear Hero 999\n' |
  "$vqsrv" "$work/data" quests >"$work/clear" 2>"$work/err" || { echo "quests (clear): exit $?"; cat "$work/err"; exit 1; }
[ "$(grep '^quest 1 ' "$work/clear" | awk '{ print $12 }' | tr '\n' ' ')" = "3 4 " ] ||
  { echo "clear: quest 1 $(grep '^quest 1 ' "$work/clear" | tr '\n' ' ')"; fails=$((fails + 1)); }
grep -q '^cleared 8 rooms [1-9][0-9]* killed [1-9]' "$work/clear" && grep -q '^cleared 8 rooms [1-9][0-9]* killed 0 ' "$work/clear" &&
  grep -q '^error: clear: no level 999' "$work/clear" || { echo "clear: $(grep 'clear' "$work/clear" | tr '\n' ' ')"; fails=$((fails + 1)); }
# The fifth and the last quest's levels: entering level 25 (from 20) and 37
# (from 36) moves each quest to state 3, and the kill of the level's only
# monster finishes it (quest 5 at once, state 5 shown 13; quest 6 state 4).
printf 'player Hero new\nupdates 30\nevent 3 Hero a 20 b 25\nevent 3 Hero a 36 b 37\nrecords\nclear Hero 25\nclear Hero 37\nupdates 30\nrecords\n' |
  "$vqsrv" "$work/data" quests >"$work/halls" 2>"$work/err" || { echo "quests (halls): exit $?"; cat "$work/err"; exit 1; }
for q in 5 6; do
  got=$(grep "^quest $q " "$work/halls" | awk '{ printf "%s/%s ", $12, $10 }')
  case $q in 5) want="3/2 5/13 " ;; 6) want="3/2 4/3 " ;; esac
  [ "$got" = "$want" ] || { echo "halls: quest $q states $got"; fails=$((fails + 1)); }
done
grep -q '^cleared 25 rooms [1-9][0-9]* killed 1 ' "$work/halls" && grep -q '^cleared 37 rooms [1-9][0-9]* killed [1-9]' "$work/halls" ||
  { echo "halls: $(grep '^cleared' "$work/halls" | tr '\n' ' ')"; fails=$((fails + 1)); }
# The halls' warps carry a player both ways: moved into level 20, it takes
# the warp to 25 (the act's second room-tile unit, id 2) and the one back
# (id 3); moved into 36, it takes the warp to 37.
"$vqsrv" "$work/data" char new --class 0 --name Ann --out "$work/ann.vqs"
hall() {  # name, final level, script lines
  name=$1 want=$2
  shift 2
  printf 'at 1 peer 1 create Alpha 1 0 0 Ann 4\nat 5 peer 1 upload ann.vqs\nat 7 peer 1 enter\n' >"$work/$name.txt"
  for line in "$@"; do printf '%s\n' "$line" >>"$work/$name.txt"; done
  (cd "$work" && "$vqsrv" data session --seed 7 --script "$name.txt" --trace "$name.trace" --positions "$name.pos" 2>"$name.err") ||
    { echo "halls ($name): exit $?"; cat "$work/$name.err"; fails=$((fails + 1)); return; }
  got=$(awk '{ print $4 }' "$work/$name.pos")
  [ "$got" = "$want" ] || { echo "halls ($name): ends in level $got, not $want"; fails=$((fails + 1)); }
}
hall there 25 'at 20 peer 1 warp 20' 'at 60 peer 1 run 30 40 in 20' 'at 160 peer 1 interact 5 2'
hall back 20 'at 20 peer 1 warp 20' 'at 60 peer 1 run 30 40 in 20' 'at 160 peer 1 interact 5 2' \
  'at 260 peer 1 run 30 40 in 25' 'at 360 peer 1 interact 5 3'
hall last 37 'at 20 peer 1 warp 36' 'at 60 peer 1 run 85 95 in 36' 'at 160 peer 1 interact 5 2'
# A saved character's quest words come back through the first player's
# rules: quest 4's scroll bit (3) is state 3 shown 1, its stones bit (4)
# state 5 shown 4; a file without a quest section is refused.
for pair in 0008:3/1 0010:5/4; do
  word=${pair%%:*}
  "$vqsrv" "$work/data" char new --class 0 --name Saved --quests "4:$word" --out "$work/saved.vqs" ||
    { echo "saved $word: char new exit $?"; fails=$((fails + 1)); continue; }
  printf 'player Saved file %s\nrecords\n' "$work/saved.vqs" | "$vqsrv" "$work/data" quests >"$work/saved" 2>"$work/err" ||
    { echo "quests (saved $word): exit $?"; cat "$work/err"; exit 1; }
  got=$(grep '^quest 4 ' "$work/saved" | awk '{ print $12 "/" $10 }')
  [ "$got" = "${pair#*:}" ] || { echo "saved $word: quest 4 $got"; fails=$((fails + 1)); }
done
head -c 400 "$work/saved.vqs" >"$work/cut.vqs"
printf 'player Cut file %s\n' "$work/cut.vqs" | "$vqsrv" "$work/data" quests 2>/dev/null |
  grep -q '^error: player: .*no quest section after the header' || { echo "saved: a cut file was not refused"; fails=$((fails + 1)); }
# A later player loads beside the first (its 0x5E is checked by QuestMessages).
printf 'player A flags %s\nplayer B\n' "$flags" | "$vqsrv" "$work/data" quests >/dev/null 2>"$work/err" ||
  { echo "quests (two players): exit $?"; cat "$work/err"; exit 1; }
# The services: a quest item given and taken, the first act left with its
# NPC (0x28, then 0x61 for act 2, once, and the captive's quest closed on the
# way: 0x5D for quest 4), a warp no quest refuses.
printf 'player A\ngive A swd\ngive A zzz\ntake A swd\ntravel A 155\ntravel A 155\ncanwarp A 1 2\n' |
  "$vqsrv" "$work/data" quests >"$work/services" 2>"$work/err" || { echo "quests (services): exit $?"; cat "$work/err"; exit 1; }
sed -n 2,7p "$work/services" | awk '{ print $1 }' | tr '\n' ' ' >"$work/words"
[ "$(cat "$work/words")" = "item none ok s2c s2c s2c " ] || { echo "services: $(cat "$work/words")"; fails=$((fails + 1)); }
grep -qx 's2c 6102' "$work/services" || { echo "services: no 0x61 for act 2"; fails=$((fails + 1)); }
[ "$(sed -n 7p "$work/services" | cut -c1-8)" = "s2c 5d04" ] || { echo "services: no 0x5D for quest 4"; fails=$((fails + 1)); }
[ "$(sed -n 8p "$work/services")" = "s2c -" ] && [ "$(sed -n 9p "$work/services")" = "0" ] ||
  { echo "services: $(sed -n 8,9p "$work/services" | tr '\n' ' ')"; fails=$((fails + 1)); }
soak=$("$vqsrv" "$work/data" missile-soak --seed 5 --count 2000) || { echo "missile-soak: $soak"; fails=$((fails + 1)); }
echo "$soak" | grep -q '"off_line": 0, "wrong_end": 0' || { echo "missile-soak: $soak"; fails=$((fails + 1)); }
[ "$fails" -eq 0 ] || exit 1
echo "quests: 0 failures"
