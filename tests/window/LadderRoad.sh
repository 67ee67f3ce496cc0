#!/bin/sh
# The ladder road in a real window under a virtual X display, by the input
# scripts through SDL's event queue: the local service (its realm "Local"
# holds the seeded ladder characters), a new account made by logon-new.txt,
# a character made by the realm tool, then lobby-ladder.txt: into the lobby,
# Ladder, expansion softcore, the Amazon tab and the scroll bar dragged to
# its foot. The realm is asked for page 0 and then for the page at the
# foot; the lines drawn are the realm's ranking rank for rank, dead
# characters in colour 5.
# usage: LadderRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
fail() {
  echo "LadderRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Lobby: \|Launcher: " | tail -n 15 >&2 || true
  cat "$d/hall.err" 2>/dev/null | tail -n 10 >&2 || true
  exit 1
}
check=LadderRoad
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
play lobby-ladder.txt
log
grep -q "ladder 28 start 0" "$d/hall.err" || fail "the realm was not asked for the Amazons' first page"
last=$(grep -o "ladder 28 start [0-9]*" "$d/hall.err" | tail -n 1 | sed 's/.* //')
[ "$last" -ge 160 ] || fail "the realm was not asked for the page at the list's foot (last $last)"
"$bin/vqhall" "$d/S" ladder 28 >"$d/ranking"
[ -s "$d/ranking" ] || fail "the realm ranks no Amazon"
grep -o "Lobby: ladder 28 rank .*" "$d/log" | sed 's/^Lobby: ladder 28 rank //' | sort -n -u >"$d/drawn"
sed 's/ colour [0-9]*$//' "$d/drawn" >"$d/drawn-lines"
cmp -s "$d/ranking" "$d/drawn-lines" || fail "the drawn lines differ from the realm's: $(diff "$d/ranking" "$d/drawn-lines" | head -n 4)"
# The dead among them: hardcore characters only, none on a softcore ladder.
! grep -q " colour 5$" "$d/drawn" || fail "a softcore line is drawn as dead"
"$bin/vqhall" "$d/S" ladder 19 | head -n 1 >/dev/null
echo "LadderRoad: $(wc -l <"$d/drawn" | tr -d ' ') lines drawn as ranked; pages 0 to $last asked"
