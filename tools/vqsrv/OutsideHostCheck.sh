#!/bin/sh
# The outside host's probe: a join of an allowed name gets its character from
# the host's folder and enters its act; a name not allowed, or missing from
# the folder, is refused; an idle client is dropped after its save (10 s with
# more than 10 pings, 45 s without); control subcode 1 is answered with the
# statistics record only while a host is installed.
# Usage: OutsideHostCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT" "$work/saves"
"$vqdata" make "$work/data" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }
for n in Ana Bob Cy; do
  "$vqsrv" "$work/data" char new --class 0 --name $n --out "$work/saves/$n.vqs"
done
size=$(wc -c <"$work/saves/Ana.vqs" | tr -d ' ')

out=$("$vqsrv" "$work/data" outside-host --saves "$work/saves" <<'LINES'
connect
control 1 1
install
control 1 1
create Realm 4
allow Ana
allow Bob
allow Dee
connect
join 2 Ana
connect
join 3 Eve
connect
join 4 Dee
connect
join 5 Bob
frame 5
summary 1
describe 1
idle 2 9000 11
idle 2 2000 0
idle 5 44000 1
idle 5 2000 0
calls
LINES
)
line() { printf '%s\n' "$out" | sed -n "$1p"; }
[ "$(line 2)" = "no reply" ] || fail "control without a host: $(line 2)"
[ "$(line 4)" = "reply 357 bytes" ] || fail "control with a host: $(line 4)"
[ "$(line 5)" = "game 1" ] || fail "create: $(line 5)"
[ "$(line 10)" = "character Ana $size bytes" ] || fail "Ana's character: $(line 10)"
[ "$(line 11)" = "joined" ] || fail "Ana's join: $(line 11)"
[ "$(line 13)" = "refused" ] || fail "a name not allowed: $(line 13)"
[ "$(line 15)" = "character Dee missing" ] || fail "a name without a character: $(line 15)"
[ "$(line 16)" = "refused" ] || fail "Dee's join: $(line 16)"
[ "$(line 19)" = "joined" ] || fail "Bob's join: $(line 19)"
printf '%s\n' "$out" | grep -q '^game 1 seed [0-9]* clients 2 units 2 ' || fail "summary: $(printf '%s\n' "$out" | grep '^game 1 seed')"
[ "$(printf '%s\n' "$out" | grep -c '^player 0 ')" -eq 2 ] || fail "describe: not two players"
idles=$(printf '%s\n' "$out" | grep -E '^(kept|dropped)' | tr '\n' ',')
printf '%s' "$idles" | grep -Eq '^kept,dropped saved [1-9],kept,dropped saved [1-9],$' || fail "idle: $idles"
printf '%s\n' "$out" | grep -q '^slot 6 calls 4$' || fail "join checks: $(printf '%s\n' "$out" | grep '^slot 6 ')"
printf '%s\n' "$out" | grep -q '^slot 2 calls 3$' || fail "characters asked: $(printf '%s\n' "$out" | grep '^slot 2 ')"
[ "$(printf '%s\n' "$out" | grep -c '^slot ')" -eq 25 ] || fail "calls: not 25 slots"
[ -s "$work/saves/Ana.vqs" ] || fail "Ana's save gone"

# Commands the probe refuses end the run with exit 1.
for bad in "join 2 Ana" "create Realm" "idle x 1 1" "control 1"; do
  set +e; printf '%s\n' "$bad" | "$vqsrv" "$work/data" outside-host --saves "$work/saves" >/dev/null 2>&1; rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "\"$bad\": exit $rc, not 1"
done
set +e; "$vqsrv" "$work/data" outside-host </dev/null 2>/dev/null; rc=$?; set -e
[ "$rc" -eq 1 ] || fail "no --saves: exit $rc, not 1"
if [ "$fails" -ne 0 ]; then printf '%s\n' "$out"; exit 1; fi
echo "outside host: joins, refusals, idle drops and control replies as expected"
