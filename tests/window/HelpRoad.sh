#!/bin/sh
# The lobby help road in a real window under a virtual X display, by
# lobby-help.txt through SDL's event queue: the waiting room's help holds
# the paragraphs for everyone under title 5308; the chat layout's holds the
# chat commands before them and more after, under title 686.
# usage: HelpRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
fail() {
  echo "HelpRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Lobby: \|Launcher: " | tail -n 15 >&2 || true
  exit 1
}
check=HelpRoad
. "$here/WindowLib.sh"
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
root="$d/root"
VHARUNE2_ROOT="$root" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
rport=$(sed -n 's/^realm port //p' "$d/hall.out")
play() {
  env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/$1" \
    timeout 120 "$bin/Game" -w >"$d/game.out" 2>&1 || fail "$1 ended badly: $(tail -n 5 "$d/game.out")"
}
play logon-new.txt
ticket=$("$bin/vqhall" "$d/S" ticket ana)
made=$("$bin/vqnet" realm "127.0.0.1:$rport" --ticket "$ticket" --realm Local create Hero 0) || fail "vqnet: $made"
[ "$made" = "status 0" ] || fail "the realm made no character: $made"
play lobby-help.txt
log
room=$(grep -o 'Lobby: help waiting-room .*' "$d/log" | head -n 1)
chat=$(grep -o 'Lobby: help chat .*' "$d/log" | head -n 1)
[ -n "$room" ] || fail "the waiting room's help did not open"
[ -n "$chat" ] || fail "the chat layout's help did not open"
field() { echo "$1" | sed -n "s/.* $2 \"\([^\"]*\)\".*/\1/p"; }
number() { echo "$1" | sed -n "s/.* $2 \([0-9]*\) .*/\1/p"; }
[ "$(number "$room" title)" = 5308 ] || fail "waiting room: $room"
[ "$(number "$chat" title)" = 686 ] || fail "chat: $chat"
[ "$(field "$room" first)" = "Finding your way in the lobby:" ] ||
  fail "the waiting room's help does not start with the paragraphs for everyone: $room"
[ "$(field "$room" last)" = "Have a good time!" ] ||
  fail "the waiting room's help does not end with them: $room"
[ "$(field "$chat" first)" != "$(field "$room" first)" ] || fail "the chat commands do not come first in chat: $chat"
[ "$(field "$chat" last)" = "/ignorepersist   keep the list" ] || fail "the chat help does not end with its own block: $chat"
[ "$(number "$chat" lines)" -gt "$(number "$room" lines)" ] || fail "the chat help holds no more than the room's"
grep -q "Lobby: help chat" "$d/log" && echo "HelpRoad: waiting room $(number "$room" lines) lines under 5308, chat $(number "$chat" lines) under 686"
