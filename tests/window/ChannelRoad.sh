#!/bin/sh
# A channel joined by the player's road over the local service, in real
# windows under a virtual X display, each game in a root of its own driven by
# its input script through SDL's event queue: Bob enters chat in the home
# channel and turns the entering and leaving notices on (channel-watch.txt);
# then Ana logs on, makes a character, enters chat there, and the Channel
# pane takes "Trade" (channel.txt): her chat pane says so, and Bob's tells
# that she left.
# usage: ChannelRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
watcher=""
fail() {
  echo "ChannelRoad: $*" >&2
  for r in A B; do
    echo "--- $r" >&2
    logof "$d/$r" | grep -v "missing\|Error opening" | tail -n 15 >&2
  done
  exit 1
}
check=ChannelRoad
. "$here/WindowLib.sh"
trap '[ -z "$watcher" ] || kill -9 "$watcher" 2>/dev/null || true; [ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
VHARUNE2_ROOT="$A" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
B="$d/B"
mkdir -p "$B/config"
cp "$A/config/user.reg" "$B/config/user.reg"
for who in ana bob; do
  echo "$who-pass-1" | "$bin/vqhall" "$d/S" account add "$who" >/dev/null || fail "no account $who"
done
start_game "$d/b.out" "$B" channel-watch.txt ""
watcher=$started
awaitin "$B" 'Lobby: chat 3 "Player entering/leaving notifications are enabled."' 400 || fail "Bob's notices are not on"
start_game "$d/a.out" "$A" channel.txt ""
game=$started
awaitin "$A" "Lobby: channel pane" 300 || fail "the Channel pane did not open"
awaitin "$A" 'Lobby: chat 5 "You have joined channel: Trade"' 100 || fail "the chat pane did not tell the join"
awaitin "$A" "Lobby: channel Trade" 10 || fail "the channel was not kept"
awaitin "$B" 'Lobby: chat 5 "[*]*[Aa]na has left the channel."' 100 || fail "Bob was not told that Ana left"
echo "ChannelRoad: $(logof "$A" | grep -o 'Lobby: chat 5 "You have joined channel: Trade"' | head -n 1); Bob: $(logof "$B" | grep -o 'Lobby: chat 5 "[*]*[Aa]na has left the channel."' | head -n 1)"
