#!/bin/sh
# The own-profile road in a real window under a virtual X display, by the
# input scripts through SDL's event queue: the local service, a new account
# made by logon-new.txt, a realm character made by the realm tool, then
# lobby-profile.txt: into the lobby, a right click on the player's own
# figure, three values typed with Tab between them and OK. The service then
# holds what was typed.
# usage: ProfileRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
fail() {
  echo "ProfileRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Lobby: \|Launcher: " | tail -n 15 >&2 || true
  cat "$d/hall.err" 2>/dev/null | tail -n 10 >&2 || true
  exit 1
}
check=ProfileRoad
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
play lobby-profile.txt
log
grep -q "Lobby: profile edit ana" "$d/log" || fail "the own profile did not open for editing"
printf 'f\nHarbour Row\nTrades charms.\n' >"$d/want"
"$bin/vqhall" "$d/S" profile ana >"$d/got"
cmp -s "$d/want" "$d/got" || fail "the service holds: $(cat "$d/got" | tr '\n' '|')"
echo "ProfileRoad: the service holds $(tr '\n' '|' <"$d/got")"
