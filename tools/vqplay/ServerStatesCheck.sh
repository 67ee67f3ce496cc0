#!/bin/sh
# States put on and taken off by the server script reach the client through
# the server's own state messages: the Amazon walks into the maze, a husk is
# spawned beside her, a state goes on her and on the husk, a stat of it
# changes, then both go off; the units file tells each change on the client
# within a step of its line, a bad target is refused, and the client's and the
# server's traces agree.
# usage: ServerStatesCheck.sh VQPLAY VQDATA SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "ServerStatesCheck: $*" >&2; exit 1; }

cd "$d"
printf '330 spawn husk 8 0\n340 state player 8 on\n345 stat player 8 132 2\n350 state last 8 on\n360 state player 8 off\n362 state last 8 off\n375 state nobody 8 on\n' >s
"$play" "$d/data" run --seed 7 --frames 400 --script "$script" --server-script s --trace t --server-trace u \
  --units m --log l 2>err || fail "the run did not exit 0: $(tail -3 err)"
grep -q 'state nobody 8 on": error: a target is player or last' err || fail "a bad target was not refused"
# The state's changes on the client: each within a step of the line that made it.
for want in "0:1 on 340" "0:1 off 360"; do
  set -- $want
  awk -v who="$1" -v what="$2" -v at="$3" '$2 == "state" && $3 == who && $4 == 8 && $5 == what && $1 >= at && $1 <= at + 1 { f = 1 }
    END { exit !f }' m || fail "no client state 8 $2 on $1 at step $3"
done
awk '$2 == "state" && $3 ~ /^1:/ && $4 == 8 && $5 == "on" && $1 >= 350 && $1 <= 351 { f = 1 } END { exit !f }' m ||
  fail "the husk's state 8 did not reach the client"
"$play" compare t u | grep -q '^equal' || fail "the traces differ: $("$play" compare t u)"
echo "ServerStatesCheck: ok"
