#!/bin/sh
# Two games on one machine over TCP/IP, in real windows under a virtual X
# display, each in a root of its own and driven by its input script through
# SDL's event queue: B first makes a character in single player; A hosts at
# its "LocalAddress" 127.0.0.2 (tcpip-host.txt) and reaches its town; B joins
# by the address typed (tcpip-join.txt), A's server takes B's join and both
# stand in A's town, and B remembers the address as "LastTcpIp". With A gone,
# B's next join shows notice 5211 within 10 s. B's frame in A's town goes to
# SHOTS.
# usage: TcpIpTwoGames.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
joiner=""
fail() {
  echo "TcpIpTwoGames: $*" >&2
  for r in A B; do
    [ -d "$d/$r" ] && { echo "--- $r" >&2; cat "$d/$r"/state/GameLogs/*.txt 2>/dev/null | tail -n 15 >&2; }
  done
  exit 1
}
check=TcpIpTwoGames
. "$here/WindowLib.sh"
trap '[ -z "$joiner" ] || kill -9 "$joiner" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
B="$d/B"
mkdir -p "$A/config"
printf '; settings store: [key] sections, name=type:value lines\n[Software\\Quarrow Entertainment\\Vharune II]\nLocalAddress=sz:127.0.0.2\n' \
  >"$A/config/user.reg"
# A game of the root with its script (see also "start_game" in WindowLib.sh).
play() {
  r=$1
  s=$2
  shift 2
  env VHARUNE2_ROOT="$r" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/$s" "$@" "$bin/Game" -w
}

play "$B" m2-launch.txt >"$d/b0.out" 2>&1 || fail "B's character run failed: $(tail -n 5 "$d/b0.out")"
[ -f "$B/data/save/Hero.vqs" ] || fail "B made no character"

start_game "$d/a.out" "$A" tcpip-host.txt ""
game=$started
awaitin "$A" "Launcher: tcpip host 127.0.0.2" 200 || fail "A did not host at 127.0.0.2"
awaitin "$A" "SrvJoinAct: Added to game" 300 || fail "A did not reach its town"

start_game "$d/b.out" "$B" tcpip-join.txt "VQ_FRAME_DUMP=$d/frames VQ_FRAME_DUMP_EVERY=25"
joiner=$started
awaitin "$B" "Launcher: tcpip join 127.0.0.2 ok" 200 || fail "B's join did not reach A"
awaitin "$A" "\[JOIN 1\] [0-9]* clientid - Begin" 300 || fail "A's server had no join from B"
awaitcount "$A" "SrvJoinAct: Added to game" 2 300 || fail "B never entered A's game"
grep -q '^LastTcpIp=sz:127.0.0.2$' "$B/config/user.reg" || fail "B's LastTcpIp: $(grep LastTcpIp "$B/config/user.reg" || echo none)"
sleep 3
last=$(ls "$d/frames" 2>/dev/null | tail -n 1)
[ -z "$last" ] || cp "$d/frames/$last" "$shots/joiner-in-town.png"
echo "TcpIpTwoGames: $(logof "$B" | grep -o 'tcpip join .*' | head -n 1); host: $(logof "$A" | grep -o '\[JOIN 1\].*Begin' | tail -n 1)"

kill -9 "$joiner" "$game" 2>/dev/null || true
wait "$joiner" 2>/dev/null || true
wait "$game" 2>/dev/null || true
sleep 1
joiner=""
game=""
rm -f "$B"/state/GameLogs/*.txt
start_game "$d/b2.out" "$B" tcpip-join.txt ""
joiner=$started
awaitin "$B" "Launcher: screen tcpip-join" 200 || fail "B's second join popup did not open"
start=$(date +%s)
awaitin "$B" "Launcher: notice 5211" 100 || fail "no notice 5211 within 10 s of the join popup"
echo "TcpIpTwoGames: with the host gone, notice 5211 after $(( $(date +%s) - start )) s"
