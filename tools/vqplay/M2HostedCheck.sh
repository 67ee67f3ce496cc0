#!/bin/sh
# The second milestone's hosted game: a bot walks from the host's town into the
# maze by its script and fights there; the host's trace of the bot's client
# holds what the bot received, so both name the same monsters killed. Then a
# small load of fighting bots that the hosts move into the maze stays in real
# time and kills.
# usage: M2HostedCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
check=M2HostedCheck
. "$(dirname "$0")/HostedLib.sh"

# The host outlives the bot by far: it is stopped once the bot has left, and a
# loaded machine can spend half a minute starting the bot.
start_host "$play" --seconds 240 --trace "$d/host.tsv"
status=0
"$play" "$d/data" bot --connect "127.0.0.1:$port" --name Bota --script "$script" --seconds 92 \
  --trace "$d/bot.tsv" --state "$d/bot.state" >"$d/bot.out" 2>"$d/bot.err" || status=$?
[ "$status" = 0 ] || fail "the bot exited $status"
kill "$host" 2>/dev/null || true
wait "$host" || true

awk '$9 == 21 { found = 1 } END { exit !found }' "$d/bot.state" || fail "the bot never came into level 21"
# The bot's client on the host: the one whose join carries the bot's name.
name=$(printf 'Bota' | od -An -tx1 | tr -d ' \n')
client=$(awk -v n="$name" '$3 == "c2s" && index($5, n) { print $1; exit }' "$d/host.tsv")
[ -n "$client" ] || fail "the host's trace has no client named Bota"
# The same messages in the same order, the disconnect and the save chunks
# aside: they leave ahead of the queue, so a message queued just before them
# arrives after them. The chunks keep their own order.
awk '$2 == "s2c" && $3 != "b0" && $3 != "b3" { print $3, $4 }' "$d/bot.tsv" >"$d/bot.s2c"
awk -v c="$client" '$1 == c && $3 == "s2c" && $4 != "b0" && $4 != "b3" { print $4, $5 }' "$d/host.tsv" >"$d/host.s2c"
cmp -s "$d/bot.s2c" "$d/host.s2c" || fail "the host sent the bot other messages than it received: $(diff "$d/bot.s2c" "$d/host.s2c" | head -5)"
awk '$2 == "s2c" && $3 == "b3" { print $4 }' "$d/bot.tsv" >"$d/bot.save"
awk -v c="$client" '$1 == c && $3 == "s2c" && $4 == "b3" { print $5 }' "$d/host.tsv" >"$d/host.save"
cmp -s "$d/bot.save" "$d/host.save" || fail "the bot received other save chunks than the host sent"
# A monster's death: its mode message (0x69 or 0x6b) with action 8.
kills() { awk '($1 == "69" || $1 == "6b") && substr($2, 11, 2) == "08" { print substr($2, 3, 8) }' "$1" | sort -u; }
kills "$d/bot.s2c" >"$d/bot.kills"
kills "$d/host.s2c" >"$d/host.kills"
# Why no kill: when the bot came into the maze and what it did there.
maze_modes() { awk '$9 == 21 { if (!at) at = NR; n[$3]++ } END { printf "in level 21 from state line %d, modes:", at; for (m in n) printf " %s:%d", m, n[m] }' "$d/bot.state"; }
[ -s "$d/bot.kills" ] || fail "the bot saw no monster die ($(maze_modes))"
cmp -s "$d/bot.kills" "$d/host.kills" || fail "the host and the bot name other kills"

# The load's bots fight what they meet there, each by its own requests.
out=$("$play" "$d/data" load --hosts 1 --bots 2 --seconds 30 --level 21 --fight) || fail "the load exited $?: $out"
echo "$out" | grep -q '"joined": 2,' || fail "not every bot of the load joined: $out"
echo "$out" | grep -q '"realtime_ok": true' || fail "the load fell behind: $out"
echo "$out" | grep -q '"kills": [1-9]' || fail "the load's bots killed nothing: $out"
echo "M2HostedCheck: ok, kills $(tr '\n' ' ' <"$d/bot.kills")"
