#!/bin/sh
# The damage subcommand against answers worked by hand: the six resisted
# records of the classic first difficulty, the death road of the second
# (death, the corpse with the worn items and three quarters of the
# experience lost, taking it back once), a kill's experience, the floor of
# poison, and a bad line that changes nothing. Usage: DamageCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0

check() {  # name, options: the answers to $work/in equal $work/want
  name=$1
  shift
  "$vqsrv" "$work/data" damage "$@" <"$work/in" >"$work/got" 2>"$work/err" || { echo "$name: exit $?"; cat "$work/err"; fails=1; return; }
  if ! diff -u "$work/want" "$work/got" >"$work/diff"; then
    echo "$name: answers differ"; head -40 "$work/diff"; fails=1
  fi
}

rec() {  # the record line of the fields that are not 0
  printf 'record result 0x0001 dam %s fire %s ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam %s absorb %s\n' "$@"
}

hit="hitflags=2 result=1"
cat >"$work/in" <<IN
new A player 0
new B player 0
new M monster 0
new D monster 0
new N monster 0
prepare A B $hit dam=25600
stat B 34 2
stat B 39 50
prepare M B $hit dam=2560 fire=2560
stat B 34 0
stat A 333 30
stat M 333 30
stat D 39 100
prepare A D $hit fire=2560
stat B 39 100
prepare M B $hit fire=2560
prepare A B $hit fire=2560
stat B 39 0
stat B 142 60
prepare N B $hit fire=2560
mode B 20
show N
IN
{
  printf '%s\n' 'unit A 0 1' 'unit B 0 2' 'unit M 1 1' 'unit D 1 2' 'unit N 1 3'
  rec 4352 0 4352 0
  printf 'ok\nok\n'
  rec 2048 1280 3328 0
  printf 'ok\nok\nok\nok\n'
  rec 0 0 0 0
  printf 'ok\n'
  rec 0 768 768 0
  rec 0 130 130 0
  printf 'ok\nok\n'
  rec 0 1536 1536 1024
  printf '%s\n' 'error: mode: a mode is 0-19' 'unit N life 1024 max 2560 mana 0 stam 0 exp 15 level 1 mode 1 corpses 0 states 174'
} >"$work/want"
check hand-worked

cat >"$work/in" <<IN
new P player 3
new M monster 0
stat P 12 10
stat P 13 90000
prepare M P $hit dam=512000
resolve M P
show P
frames 200
show P
corpse P
take P P
show P
take P P
IN
cat >"$work/want" <<OUT
unit P 0 1
unit M 1 1
ok
ok
record result 0x0003 dam 512000 fire 0 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 512000 absorb 0
resolved 0x0003
unit P life 0 max 14080 mana 3840 stam 22784 exp 88625 level 10 mode 0 corpses 0 states 105
frame 200
unit P life 0 max 14080 mana 3840 stam 22784 exp 88625 level 10 mode 17 corpses 1 states 105
corpse 2 exp 1031 items 2
taken
unit P life 0 max 14080 mana 3840 stam 22784 exp 89656 level 10 mode 17 corpses 0 states 105
none
OUT
check death --difficulty 1

cat >"$work/in" <<IN
new P player 0
new Q monster 0
stat Q 13 1000
kill P Q
show P
new R player 0
stat R 6 2560
stat R 74 -2560
frames 50
show R
IN
"$vqsrv" "$work/data" damage <"$work/in" >"$work/got" 2>"$work/err" || { echo "kills: exit"; fails=1; }
sed -n 5p "$work/got" | grep -q ' exp 1000 ' || { echo "kill: $(sed -n 5p "$work/got")"; fails=1; }
sed -n 10p "$work/got" | grep -q '^unit R life 256 ' || { echo "poison floor: $(sed -n 10p "$work/got")"; fails=1; }

exit $fails
