#!/bin/sh
# Hostile peers against a hosted game: each case of "vqnet hostile --game"
# (peers that never complete their join, a flood before it) is closed and the
# host then answers a join from the same address; a real bot joins and
# leaves cleanly afterwards, and the host's HACK log names the peers closed
# for their join.
# usage: HostileGameCheck.sh VQPLAY VQDATA VQNET
set -eu
play="$1"; vqdata="$2"; vqnet="$3"
check=HostileGameCheck
. "$(dirname "$0")/HostedLib.sh"

start_host "$play" --seconds 150

for c in unknown-id oversize neg-count unterminated flood spam; do
  status=0
  "$vqnet" hostile --game --port "$port" --case "$c" >"$d/$c.out" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "case $c exited $status"
done
took=$(awk '/^closed after/{ print $3 }' "$d/flood.out")
[ "$took" -le 10000 ] || fail "the flooder was closed after $took ms"

status=0
"$play" "$d/data" bot --connect "127.0.0.1:$port" --name Afterbot --seconds 8 >"$d/bot.out" 2>"$d/bot.err" || status=$?
[ "$status" = 0 ] && grep -q '^joined 1 ' "$d/bot.out" || fail "the bot after the cases did not join and leave (exit $status)"
kill -0 "$host" 2>/dev/null || fail "the host ended"
hack=$(find "$VHARUNE2_ROOT" -name 'VqHACK*.txt' | head -n 1)
[ -n "$hack" ] || fail "the host wrote no HACK log"
grep -q 'closed: sent more than 65536 bytes before its join' "$hack" || fail "no HACK line for the flooder"
grep -q 'closed: no join completed within 10000 ms' "$hack" || fail "no HACK line for a peer without a join"
echo "HostileGameCheck: every case closed, the flooder after $took ms; a bot joined afterwards"
