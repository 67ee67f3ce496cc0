#!/bin/sh
# A channel joined by the player's road over the local service, in a real
# window under a virtual X display driven by channel.txt through SDL's event
# queue: Ana logs on, makes a character, enters chat in the home channel,
# then the Channel pane takes "Trade" and the chat pane says so.
# usage: ChannelRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
fail() {
  echo "ChannelRoad: $*" >&2
  logof "$d/A" | grep -v "missing\|Error opening" | tail -n 15 >&2
  exit 1
}
check=ChannelRoad
. "$here/WindowLib.sh"
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
VHARUNE2_ROOT="$A" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
echo "ana-pass-1" | "$bin/vqhall" "$d/S" account add ana >/dev/null || fail "no account ana"
start_game "$d/a.out" "$A" channel.txt ""
game=$started
awaitin "$A" "Lobby: channel pane" 300 || fail "the Channel pane did not open"
awaitin "$A" 'Lobby: chat 5 "You have joined channel: Trade"' 100 || fail "the chat pane did not tell the join"
awaitin "$A" "Lobby: channel Trade" 10 || fail "the channel was not kept"
echo "ChannelRoad: $(logof "$A" | grep -o 'Lobby: chat 5 "You have joined channel: Trade"' | head -n 1)"
