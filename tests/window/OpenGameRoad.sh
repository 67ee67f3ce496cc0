#!/bin/sh
# Two players' open game over the local service, in real windows under a
# virtual X display, each in a root of its own and driven by its input
# script through SDL's event queue: Ana logs on, makes a character and
# creates "Duel" in the lobby (game-create.txt), which her game hosts on
# the "GamePort" setting; once her log says so, Bob logs on, makes his
# character, opens Join, finds "Duel" in the list and joins it by a double
# click (game-join.txt). Bob's frame in Ana's game goes to SHOTS.
# usage: OpenGameRoad.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
hall=""
joiner=""
fail() {
  echo "OpenGameRoad: $*" >&2
  for r in A B; do
    [ -d "$d/$r" ] && { echo "--- $r" >&2; cat "$d/$r"/state/GameLogs/*.txt 2>/dev/null | grep -v "missing\|Error opening" | tail -n 20 >&2; }
  done
  tail -n 10 "$d/hall.err" >&2 2>/dev/null || true
  exit 1
}
check=OpenGameRoad
. "$here/WindowLib.sh"
trap '[ -z "$joiner" ] || kill -9 "$joiner" 2>/dev/null || true; [ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
B="$d/B"
VHARUNE2_ROOT="$A" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
# Bob's settings point at the same service; both games meet on one free port.
mkdir -p "$B/config"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
grep -v '^GamePort=' "$A/config/user.reg" >"$d/reg" || true
printf 'GamePort=dword:0x%08x\n' "$port" >>"$d/reg"
cp "$d/reg" "$A/config/user.reg"
cp "$d/reg" "$B/config/user.reg"
for who in ana bob; do
  echo "$who-pass-1" | "$bin/vqhall" "$d/S" account add "$who" >/dev/null || fail "no account $who"
done
start_game "$d/a.out" "$A" game-create.txt "VQ_TRANSPORT_TRACE=$d/a.trace VQ_SERVER_TRACE=$d/a.host.trace"
game=$started
awaitin "$A" "Lobby: game created Duel type 6" 400 || fail "Ana's lobby created no game"
awaitin "$A" "SrvJoinAct: Added to game" 400 || fail "Ana did not reach her game"
start_game "$d/b.out" "$B" game-join.txt "VQ_FRAME_DUMP=$d/frames VQ_FRAME_DUMP_EVERY=25 VQ_TRANSPORT_TRACE=$d/b.trace"
joiner=$started
awaitin "$B" "Lobby: games 1" 400 || fail "Bob's list did not show the game"
awaitin "$B" "Lobby: join Duel type 7" 300 || fail "Bob did not join Duel"
awaitcount "$A" "SrvJoinAct: Added to game" 2 300 || fail "Bob never entered Ana's game"
# Ana's game creates (0x67) and hosts; Bob's join request (0x68) leaves his
# transport and reaches the game Ana hosts, from a client other than hers.
grep -q ' c2s 67 ' "$d/a.trace" || fail "Ana's transport has no c2s 0x67"
grep -q ' c2s 68 ' "$d/b.trace" || fail "Bob's transport has no c2s 0x68"
awk '$1 != 0 && $2 == "c2s" && $3 == "68"' "$d/a.host.trace" | grep -q . || fail "Ana's hosted game saw no c2s 0x68 from Bob"
sleep 3
last=$(ls "$d/frames" 2>/dev/null | tail -n 1)
[ -z "$last" ] || cp "$d/frames/$last" "$shots/bob-in-duel.png"
echo "OpenGameRoad: $(logof "$A" | grep -o 'Lobby: game created.*' | head -n 1); $(logof "$B" | grep -o 'Lobby: join Duel.*' | head -n 1); host $(awk '$2 == "c2s" && $3 == "68" {print "client " $1 " c2s 68"; exit}' "$d/a.host.trace")"
