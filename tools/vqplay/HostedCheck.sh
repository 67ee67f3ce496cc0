#!/bin/sh
# A hosted game over loopback: two bots join, see each other, walk and speak,
# and leave cleanly while the host counts their messages; a bot whose join is
# refused and one against a closed port exit 3 and the host keeps going; a
# name the save files refuse is a usage error that writes nothing; a host told
# to leave at once ends on time.
# usage: HostedCheck.sh VQPLAY VQDATA
set -eu
play="$1"; vqdata="$2"
check=HostedCheck
. "$(dirname "$0")/HostedLib.sh"
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# A name with a digit: refused before any file is touched.
before=$(find "$VHARUNE2_ROOT" | sort)
for cmd in "bot --connect 127.0.0.1:1 --name Bot1" "host --name H"; do
  status=0
  "$play" "$d/data" $cmd 2>"$d/name.err" || status=$?
  [ "$status" = 1 ] || fail "$cmd exited $status, not 1"
done
[ "$(find "$VHARUNE2_ROOT" | sort)" = "$before" ] || fail "a refused name wrote files"

# Nothing listens on port 1 of loopback.
start=$(date +%s)
( status=0; "$play" "$d/data" bot --connect 127.0.0.1:1 --name Closed --seconds 5 >"$d/closed.out" 2>&1 || status=$?
  echo "exit $status $(( $(date +%s) - start ))" >>"$d/closed.out" ) &
pids="$pids $!"

start_host "$play" --seconds 20

bot() { # NAME SEED
  status=0
  "$play" "$d/data" bot --connect "127.0.0.1:$port" --name "$1" --seed "$2" --seconds 15 --trace "$d/$1.trace" \
    >"$d/$1.out" 2>"$d/$1.err" || status=$?
  echo "exit $status" >>"$d/$1.out"
}
bot BotA 1 & pids="$pids $!"
bot BotB 2 & pids="$pids $!"
sleep 2
# The host's own player has the name: the join is refused.
bot Host 3
kill -0 "$host" 2>/dev/null || fail "the host ended with the refused join"
wait
grep -q '^exit 3$' "$d/Host.out" && grep -q '^end code ' "$d/Host.out" || fail "the refused join did not exit 3"
grep -q '^{' "$d/host.out" || fail "the host printed no counters"
grep -q '^exit 3 ' "$d/closed.out" && grep -q '^end code 6$' "$d/closed.out" || fail "the closed port did not end with code 6"
took=$(awk '/^exit 3 /{ print $3 }' "$d/closed.out")
[ "$took" -le 10 ] || fail "the closed port took $took s"

sent=0
for b in BotA BotB; do
  grep -q '^joined 1 .*' "$d/$b.out" && grep -q '^exit 0$' "$d/$b.out" || fail "$b did not join and leave cleanly"
  s=$(awk '/^joined/{ print $6 }' "$d/$b.out")
  chunks=$(awk '$2 == "c2s" && $3 == "6c"' "$d/$b.trace" | wc -l)
  sent=$((sent + s - chunks))
  grep -q ' c2s 3f ' "$d/$b.trace" || fail "$b never spoke (no c2s 0x3f)"
  grep -q ' c2s 01 ' "$d/$b.trace" || fail "$b never walked (no c2s 0x01)"
done
grep ' s2c 59 ' "$d/BotA.trace" | grep -q "$(hex BotB)" || fail "BotA never saw BotB (s2c 0x59)"
grep ' s2c 59 ' "$d/BotB.trace" | grep -q "$(hex BotA)" || fail "BotB never saw BotA (s2c 0x59)"

json=$(grep '^{' "$d/host.out")
num() { echo "$json" | sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p"; }
[ "$(num connections)" -ge 3 ] || fail "the host counted $(num connections) connections"
[ "$(num msgs_in)" -gt "$sent" ] || fail "the host took $(num msgs_in) messages, the bots sent $sent besides chunks"

# A host told to leave before its game has started (two seconds are spent
# loading): the leave goes once the game starts, and the host ends on time.
start=$(date +%s)
status=0
"$play" "$d/data" host --port 0 --seconds 2 --name Early >"$d/early.out" 2>"$d/early.err" || status=$?
took=$(( $(date +%s) - start ))
[ "$status" = 0 ] || fail "the early host exited $status"
[ "$took" -le 10 ] || fail "the early host took $took s"
grep -q '^{' "$d/early.out" || fail "the early host printed no counters"
echo "HostedCheck: $json"
