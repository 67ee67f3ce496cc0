#!/bin/sh
# The realm road in a real window under a virtual X display, by the input
# scripts through SDL's event queue: the local service with three realms
# (the gateway's "Local" neither first nor last), a new account made by
# logon-new.txt, a character made in "Local" by the realm tool, then a
# logon by logon.txt whose character selection lists it. The selection's
# frame goes to SHOTS.
# usage: RealmRoad.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
hall=""
fail() {
  echo "RealmRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Launcher: " | tail -n 15 >&2 || true
  cat "$d/hall.err" 2>/dev/null | tail -n 10 >&2 || true
  exit 1
}
check=RealmRoad
. "$here/WindowLib.sh"
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
root="$d/root"
VHARUNE2_ROOT="$root" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  --realm Zeta --realm Local --realm alpha >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
rport=$(sed -n 's/^realm port //p' "$d/hall.out")
play() {
  env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/$1" \
    VQ_FRAME_DUMP="$d/frames-$1" VQ_FRAME_DUMP_EVERY=25 timeout 90 "$bin/Game" -w >"$d/game.out" 2>&1 ||
    fail "$1 ended badly: $(tail -n 5 "$d/game.out")"
}
play logon-new.txt
"$bin/vqhall" "$d/S" account list | grep -qx ana || fail "no account ana"
ticket=$("$bin/vqhall" "$d/S" ticket ana)
made=$("$bin/vqnet" realm "127.0.0.1:$rport" --ticket "$ticket" --realm Local create Hero 0) || fail "vqnet: $made"
[ "$made" = "status 0" ] || fail "the realm made no character: $made"
play logon.txt
log
! grep -q "realm list of .* failed" "$d/log" || fail "$(grep -o 'realm list of .*' "$d/log" | head -n 1)"
grep -q "Launcher: realm Local lists 2 rows" "$d/log" || fail "the selection did not list the realm's character"
! grep -q "asks for realm" "$d/hall.err" || fail "$(grep 'asks for realm' "$d/hall.err" | head -n 1)"
last=$(ls "$d/frames-logon.txt" 2>/dev/null | tail -n 1)
[ -z "$last" ] || cp "$d/frames-logon.txt/$last" "$shots/realm-selection.png"
# On into the lobby with that character: the waiting room, Enter Chat, and
# Quit back to character selection with the realm connection kept.
play lobby-enter.txt
log
grep -q "Lobby: screen waiting-room" "$d/log" || fail "no waiting room"
grep -q "Lobby: screen chat" "$d/log" || fail "Enter Chat did not open the chat layout"
grep -q "Lobby: ends with mode 4" "$d/log" || fail "Quit did not go back to the launcher"
! grep -q "realm not restored" "$d/log" || fail "the lobby lost the realm"
last=$(ls "$d/frames-lobby-enter.txt" 2>/dev/null | tail -n 1)
[ -z "$last" ] || cp "$d/frames-lobby-enter.txt/$last" "$shots/lobby-quit.png"
echo "RealmRoad: $(grep -o 'realm Local lists .*' "$d/log" | tail -n 1); $(grep -o 'Lobby: ends with mode .*' "$d/log" | tail -n 1)"
