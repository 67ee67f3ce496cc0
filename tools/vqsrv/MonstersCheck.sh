#!/bin/sh
# The monsters subcommand: the player-count scaling for 1-12 players against
# its formulas; a husk at level 21's entry alike in two fresh runs; the
# classic second difficulty's to-hit of 150 lowered to 100 on an attack; no
# monster of a row without enabled; a husk's melee attack on a player beside
# it (modes 4 then 1, the life lost within the attack's range or none); and
# a bad line that changes nothing; level 21 populated alike in two fresh
# runs and otherwise under another seed, from its region's three classes
# alone, the maze chamber's thrall with its two-point list, and with nothing
# under --nomonsters; a spawn test that changes no
# count; a think that finds the player; the standing message; a husk's drop,
# a thrall standing up as a husk and a gnawer's group after its kill; the
# deep maze's fighters; the mender healing its undead ally and raising a
# dead one. Usage:
# MonstersCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0
husk=husk     # spawned by its Id, shown by its row
huskrow=690
stillborn=693

run() {  # options; the lines of $work/in answered into $work/got
  "$vqsrv" "$work/data" monsters "$@" <"$work/in" >"$work/got" 2>"$work/err" || {
    echo "exit $?"; cat "$work/err"; fails=1; : >"$work/got"; }
}
fail() { echo "$1"; fails=1; }

# Scaling: life and experience bonus 50 (n - 1) up to 8 players, then
# (n - 2) 50 and (5n + 130) 2; damage 8 (n - 1), then 8n - 16.
: >"$work/in"
: >"$work/want"
n=1
while [ $n -le 12 ]; do
  echo "scaling $n" >>"$work/in"
  if [ $n -le 8 ]; then l=$((50 * (n - 1))); e=$l; d=$((8 * (n - 1)))
  else l=$(((n - 2) * 50)); e=$(((n * 5 + 130) * 2)); d=$((8 * n - 16)); fi
  echo "players $n life $l exp $e damage $d" >>"$work/want"
  n=$((n + 1))
done
run
diff -u "$work/want" "$work/got" || fail "scaling: answers differ"

# The same husk at the entry in two fresh runs; a row without enabled.
printf 'level 21\nentry\n' >"$work/in"
run
entry=$(sed -n 's/^entry //p' "$work/got")
[ -n "$entry" ] || fail "entry: no square"
printf 'level 21\nspawn %s %s\nshow 1\nspawn %s %s\n' $husk "$entry" $stillborn "$entry" >"$work/in"
run
cp "$work/got" "$work/first"
run
cmp -s "$work/first" "$work/got" || { fail "two runs differ"; diff -u "$work/first" "$work/got" || true; }
grep -q "^monster 1 class $huskrow mode 1 " "$work/got" || fail "spawn: $(cat "$work/got")"
[ "$(sed -n 4p "$work/got")" = none ] || fail "a row without enabled gave $(sed -n 4p "$work/got")"

# The classic second difficulty: A1TH(N) 150 becomes 100.
set -- $entry
ex=$1
ey=$2
printf 'level 21\nspawn %s %s %s\nplayer %s %s\nrequest 1 4 on 0 1\nshow 1\n' $husk $ex $ey $((ex + 1)) $ey >"$work/in"
run --difficulty 1
grep -q "^monster 1 .* tohit 100 " "$work/got" || fail "classic difficulty 1: $(tail -1 "$work/got")"

# The attack: the player's life falls within A1's range (or the roll missed).
printf 'level 21\nspawn %s %s %s\nplayer %s %s\nstat 0 1 7 2560000\nstat 0 1 6 2560000\n' $husk $ex $ey $((ex + 1)) $ey >"$work/in"
printf 'request 1 4 on 0 1\nshow 1\nframes 40\nstat 0 1 6\n' >>"$work/in"
run
[ "$(sed -n 6p "$work/got")" = "started 4" ] || fail "attack: $(sed -n 6p "$work/got")"
lo=$(sed -n 7p "$work/got" | sed -n 's/.* dam \([0-9]*\) \([0-9]*\) .*/\1/p')
hi=$(sed -n 7p "$work/got" | sed -n 's/.* dam \([0-9]*\) \([0-9]*\) .*/\2/p')
modes=$(grep '^[0-9]* 1 mode ' "$work/got" | sed 's/.* mode //' | tr '\n' ' ')
[ "$modes" = "1 " ] || fail "attack: the monster went to modes $modes after 4"
life=$(sed -n 's/^stat 6 //p' "$work/got")
lost=$(((2560000 - life) / 256))
if [ $lost -ne 0 ] && { [ $lost -lt "$lo" ] || [ $lost -gt "$hi" ]; }; then
  fail "attack: the player lost $lost, not within $lo..$hi"
fi

# A bad line answers an error and changes nothing.
printf 'level 21\nspawn %s %s %s\nshow 1\nrequest 1 16\nclass 1 %s\nshow 1\n' $husk $ex $ey $stillborn >"$work/in"
run
[ "$(sed -n 4p "$work/got")" = "error: request: a mode is 0-15" ] || fail "bad mode: $(sed -n 4p "$work/got")"
[ "$(sed -n 5p "$work/got")" = refused ] || fail "class change to a row without enabled: $(sed -n 5p "$work/got")"
[ "$(sed -n 3p "$work/got")" = "$(sed -n 6p "$work/got")" ] || fail "the refused lines changed the monster"
# Population: the same list in two fresh runs, another under another seed.
printf 'level 21 populate\nregion 21\nlist\n' >"$work/in"
run
cp "$work/got" "$work/pop1"
run
cmp -s "$work/pop1" "$work/got" || { fail "two populations differ"; diff -u "$work/pop1" "$work/got" || true; }
run --seed 99
cmp -s "$work/pop1" "$work/got" && fail "another seed populated the same"
grep -q '^level 21 rooms [1-9][0-9]* monsters [1-9]' "$work/pop1" || fail "populate: $(head -1 "$work/pop1")"
classes=$(sed -n 's/^region 21 classes \([^ ]*\) .*/\1/p' "$work/pop1" | tr ',' '\n' | sed 's/:.*//' | sort | tr '\n' ' ')
[ "$classes" = "690 691 692 " ] || fail "region 21 classes: $classes"
living=$(sed -n 's/.* living \([0-9]*\) .*/\1/p' "$work/pop1")
listed=$(grep -c '^monster ' "$work/pop1")
[ "$living" = "$listed" ] || fail "region 21 counts $living living, the list $listed"
bad=$(grep '^monster ' "$work/pop1" | awk '$4 < 690 || $4 > 692' | head -1)
[ -z "$bad" ] || fail "a monster of no listed class: $bad"
run --nomonsters
grep -q '^level 21 rooms [1-9][0-9]* monsters 0$' "$work/got" || fail "--nomonsters: $(head -1 "$work/got")"
[ "$(sed -n '$p' "$work/got")" = end ] || fail "--nomonsters list: $(cat "$work/got")"

# The maze chamber's preset thrall keeps its map path of two points.
thralls=$(grep '^monster [0-9]* class 691 ' "$work/pop1" | awk '{ print "params " $2 }')
printf 'level 21 populate\n%s\n' "$thralls" >"$work/in"
run
grep -Eq '^params [0-9]+ 2 [0-9]+:[0-9]+:1,[0-9]+:[0-9]+:1$' "$work/got" ||
  fail "no thrall holds the chamber's two points: $(grep '^params' "$work/got" | head -3)"

# A spawn test (flag 0x1) makes nothing and counts nothing; a neutral
# monster's message is 0x6D; a think finds the player six squares away and
# the husk walks toward him.
printf 'level 21\nspawnat %s %s %s 2 1\nregion 21\nspawnat %s %s %s -1 0\nplayer %s %s\n' \
  $husk $ex $ey $husk $ex $ey $((ex + 6)) $ey >"$work/in"
printf 'msg 1\nthink 1\nlist\n' >>"$work/in"
run
[ "$(sed -n 2p "$work/got")" = fits ] || fail "spawn test: $(sed -n 2p "$work/got")"
sed -n 3p "$work/got" | grep -q ' rooms 0 0 total -1 living 0 ' || fail "the test counted: $(sed -n 3p "$work/got")"
[ "$(sed -n 4p "$work/got")" = "monster 1 x $ex y $ey" ] || fail "exact spawn: $(sed -n 4p "$work/got")"
sed -n 6p "$work/got" | grep -q '^msg 6d01000000' || fail "msg: $(sed -n 6p "$work/got")"
sed -n 7p "$work/got" | grep -Eq "^think 1 target 0 1 dist [0-9]+ inrange 0$" || fail "think: $(sed -n 7p "$work/got")"
[ "$(sed -n 8p "$work/got")" = "monster 1 class $huskrow x $ex y $ey mode 2 ai 0" ] || fail "list: $(sed -n 8p "$work/got")"

# Deaths and groups: a husk's kill drops items of its treasure class (the
# kit's maze drop: gold and gloves), a thrall killed stands up as a husk, and a gnawer comes with
# two thrall followers of which one leads the other after its kill.
printf 'level 21\nspawn husk %s %s\nkill 1\nframes 30\nshow 1\n' $ex $ey >"$work/in"
run
[ "$(sed -n 3p "$work/got")" = "dying 1" ] || fail "kill: $(sed -n 3p "$work/got")"
drops=$(grep '^[0-9]* drop ' "$work/got" | awk '{ print $4 }' | tr '\n' ' ')
[ -n "$drops" ] || fail "the husk's kill dropped nothing"
for code in $drops; do
  case $code in gld|glv) ;; *) fail "the husk dropped $code, not of its class";; esac
done
grep -q '^monster 1 class 690 mode 12 ' "$work/got" || fail "the husk is no corpse: $(tail -1 "$work/got")"
printf 'level 21\nspawn thrall %s %s\nkill 1\nframes 40\nshow 1\n' $ex $ey >"$work/in"
run
grep -q '^monster 1 class 690 mode 1 ' "$work/got" || fail "the thrall did not stand up as a husk: $(tail -1 "$work/got")"
printf 'level 21\nspawnat gnawer %s %s 4 0\ngroup 1\nkill 1\ngroup 2\ngroup 3\n' $ex $ey >"$work/in"
run
g=$(sed -n 3p "$work/got")
case $g in "group 1 owner 1 1 flags 0x3 followers 2 "*) ;; *) fail "the gnawer's group: $g";; esac
a=$(echo "$g" | awk '{ print $10 }' | cut -d, -f1)
b=$(echo "$g" | awk '{ print $10 }' | cut -d, -f2)
grep -q "^group $a owner 1 $a flags 0x3 followers 2 $b,1 " "$work/got" || fail "no thrall leads after the kill: $(tail -2 "$work/got")"
grep -q "^group $b owner 1 $a " "$work/got" || fail "the other thrall follows no new leader: $(tail -2 "$work/got")"

# The kit's mender heals a wounded undead ally (hit row 43 of its heal
# missile): the skeleton beside it stands at one point of life, a player in
# sight gives the mender its think, and within 200 frames the skeleton's
# life is up again.
printf 'level 21\nspawn mender %s %s\nspawn skeleton %s %s\nplayer %s %s\nstat 1 2 6 256\nshow 2\nframes 200\nshow 2\n' \
  $ex $ey $((ex + 2)) $ey $((ex + 6)) $ey >"$work/in"
run
before=$(grep '^monster 2 ' "$work/got" | head -1 | sed -n 's/.* life \([0-9]*\) .*/\1/p')
after=$(grep '^monster 2 ' "$work/got" | tail -1 | sed -n 's/.* life \([0-9]*\) .*/\1/p')
grep -q '^[0-9]* 1 mode [0-9]* on 1 2$' "$work/got" || fail "the mender cast nothing on its ally: $(grep ' 1 mode ' "$work/got" | head -3 | tr '\n' ' ')"
[ "${before:-0}" -eq 1 ] && [ "${after:-0}" -gt 1 ] || fail "the mender's heal: life $before, then $after"

# The mender raises a dead mender beside it: the corpse stands in its
# neutral mode again within 200 frames.
printf 'level 21\nspawn mender %s %s\nspawn mender %s %s\nplayer %s %s\nkill 2\nframes 200\nshow 2\n' \
  $ex $ey $((ex + 2)) $ey $((ex + 6)) $ey >"$work/in"
run
grep -q '^[0-9]* 2 mode 12$' "$work/got" || fail "the mender to be raised never lay dead: $(grep ' 2 mode ' "$work/got" | tr '\n' ' ')"
grep -q '^[0-9]* 1 mode 14 on 1 2$' "$work/got" || fail "the mender cast no raise on the corpse: $(grep ' 1 mode ' "$work/got" | head -3 | tr '\n' ' ')"
grep -q '^monster 2 class [0-9]* mode 1 ' "$work/got" || fail "the corpse did not stand up: $(tail -1 "$work/got")"

# The deep maze (level 23) is populated from its 24 fighters alone, a unique
# or champion among them (type flag 0x4 or 0x8), and every fighter's think
# takes it out of its standing mode beside a player within 400 frames.
printf 'level 23 populate\nlist\n' >"$work/in"
run
classes=$(awk '$1 == "monster" { print $4 }' "$work/got" | sort -un | tr '\n' ' ')
[ -n "$classes" ] || fail "level 23 holds no monsters: $(head -1 "$work/got")"
for c in $classes; do
  [ "$c" -ge 713 ] && [ "$c" -le 736 ] || fail "level 23 holds class $c, not a fighter"
done
n=$(sed -n 's/^level 23 rooms [0-9]* monsters //p' "$work/got")
{ echo 'level 23 populate'; i=1; while [ "$i" -le "${n:-0}" ]; do echo "mods $i"; i=$((i + 1)); done; } >"$work/in"
run
special=0
for v in $(awk '$1 == "mods" { print $4 }' "$work/got"); do special=$((special | (v & 12))); done
[ "$special" -ne 0 ] || fail "level 23 has neither unique nor champion: $(grep -c '^mods' "$work/got") monsters"
printf 'level 23\nentry\n' >"$work/in"
run
set -- $(sed -n 's/^entry //p' "$work/got")
for f in prowler lunger skulker brute sprinter hexer warder slasher warchief raider skirmisher flailer shifter \
         harrier stalker charger duelist zealot coward spitter sentry rammer lasher bulwark; do
  printf 'level 23\nplayer %s %s\nspawn %s %s %s\nframes 400\n' "$1" "$2" $f $(($1 + 5)) "$2" >"$work/in"
  run
  grep -Eq '^[0-9]+ 1 mode ([2-9]|1[0-5])( on [0-9]+ [0-9]+)?$' "$work/got" || fail "the $f did nothing in 400 frames: $(tail -3 "$work/got" | tr '\n' ' ')"
done
exit $fails
