#!/bin/sh
# The skills subcommand against the rules: for two class skills and the
# kit's rising and falling bolts at levels 1-8, a do step of a player on
# level 21 with 2560000 mana (10000 points) takes the mana cost the rules report
# (nothing where that cost is below 0); then the hand-worked pulse frames of
# an aura started at frame 100. Usage: SkillsCheck.sh VQSRV VQDATA VQRULES
set -eu
vqsrv=$1
vqdata=$2
vqrules=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0
rich=2560000

echo "new P player 1" >"$work/in"
echo "unit P 0 1" >"$work/want"
for id in 3 9 180 192; do
  for level in 1 2 3 4 5 6 7 8; do
    cost=$("$vqrules" "$work/data" skill --skill "$id" --level "$level" --side server | awk '$3 == "mana" { print $4 }')
    [ -n "$cost" ] || { echo "skill $id level $level: no mana from the rules"; exit 1; }
    [ "$cost" -ge 0 ] || cost=0
    printf 'stat P 8 %s\nskill P %s %s\ndo P %s %s finish 1\n' "$rich" "$id" "$level" "$id" "$level" >>"$work/in"
    printf 'ok\nok\ndo 1 mana %s\n' "$((rich - cost))" >>"$work/want"
  done
done
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || { echo "mana: exit $?"; cat "$work/err"; exit 1; }
if ! diff -u "$work/want" "$work/got" >"$work/diff"; then
  echo "mana: answers differ from the rules"; head -40 "$work/diff"; fails=1
fi

# Pulses fall one past a multiple of the period (25): 101, then 126.
cat >"$work/in" <<IN
new P player 1
skill P 184 2
hand P right 184
frames 100
aura P 184
events P
frames 1
events P
IN
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || { echo "pulse: exit $?"; cat "$work/err"; exit 1; }
grep -q '^event 8 101 -1 0$' "$work/got" || { echo "pulse: no first pulse at 101"; cat "$work/got"; fails=1; }
grep -q '^event 8 126 -1 0$' "$work/got" || { echo "pulse: no second pulse at 126"; cat "$work/got"; fails=1; }

# Timed states and the searches: a curse (state 8) on a target with curse
# resistance 50 lasts half as long, the same one again only extends, a
# weaker one is refused; the radius search visits every monster around the
# player and the next-by-id search wraps to the lowest id.
cat >"$work/in" <<IN
new P player 1
new A monster 0
new B monster 0
new C monster 0
frames 10
timed A 8 7 3 100
timed A 8 7 3 100
timed A 8 7 2 100
stat B 109 50
timed B 8 7 3 100 stat 0 5 from P
stat C 109 100
timed C 8 7 3 100
timed P 11 1 1 0
radius P 60
next P 60 2
next P 60 3
IN
cat >"$work/want" <<WANT
unit P 0 1
unit A 1 1
unit B 1 2
unit C 1 3
frame 10
list 110
list 110
refused
ok
list 60
ok
refused
list 0
units 3,2,1
next 3 count 3
next 1 count 3
WANT
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || { echo "timed: exit $?"; cat "$work/err"; exit 1; }
diff -u "$work/want" "$work/got" || { echo "timed and searches: answers differ"; fails=1; }

# Portals: from town only class 60 toward 39 (and 133-136); another act,
# or an object class the table lacks, is refused; a pair records each other.
cat >"$work/in" <<IN
new T player 1 town
portal T 21 class 60
portal T 39 class 1
portal T 39 class 60
new Q player 1
portal Q 40
portal Q 21 class 999
portal Q 2
IN
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || { echo "portal: exit $?"; cat "$work/err"; exit 1; }
sed -n '2p;3p;6p;7p' "$work/got" >"$work/refusals"
printf 'refused 24\nrefused 24\nrefused 24\nrefused 0\n' | diff -u - "$work/refusals" || { echo "portal refusals differ"; fails=1; }
for n in 4 8; do
  sed -n "${n}p" "$work/got" | grep -Eq '^portal [0-9]+ [0-9]+$' || { echo "portal: line $n"; cat "$work/got"; fails=1; }
done
grep -q 'another act' "$work/err" || { echo "portal: the other act is not logged"; fails=1; }

# Hooks, target lists and client messages: an item stat of the kit that names
# an event row hangs one hook and its zero takes it off; players head target
# lists of their own; a client's choice of a hand's skill comes back as 0x23
# and a malformed request answers 3.
cat >"$work/in" <<IN
new P player 1
new Q player 1
new M monster 0
skill P 180 1
itemstat P 360 0 4
itemstat P 360 0 4
trigger 1 P M
itemstat P 360 0 0
lists
msg P 3cb4000080ffffffff
msg P 3cb40000
IN
cat >"$work/want" <<WANT
unit P 0 1
unit Q 0 2
unit M 1 1
ok
hooks 1
hooks 1
trigger 1
hooks 0
list 0 1
list 1 2
result 0
s2c 23000100000001b400ffffffff
result 3
WANT
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || { echo "hooks: exit $?"; cat "$work/err"; exit 1; }
diff -u "$work/want" "$work/got" || { echo "hooks, lists and messages: answers differ"; fails=1; }

# A bad line answers an error and the session goes on.
printf 'do P 3 1\ntables\n' | "$vqsrv" "$work/data" skills >"$work/got" 2>"$work/err" || { echo "bad: exit $?"; fails=1; }
grep -q '^error: ' "$work/got" && grep -q '^st 91 do 191 event 50$' "$work/got" || { echo "bad line:"; cat "$work/got"; fails=1; }
exit $fails
