#!/bin/sh
# Two players' realm game over the local service, in real windows under a
# virtual X display, each in a root of its own and driven by its input
# script through SDL's event queue. The service hosts its realm's games;
# each account has a character in the realm. Ana logs on, takes hers into
# the lobby and creates "Duel" (realm-create.txt), which the realm makes
# and her game joins; once her log says so, Bob does the same, opens Join,
# presses "Duel" once (its information shows) and joins it by a double
# press (realm-join.txt). Both end in the service's game; Bob's frame in it
# goes to SHOTS.
# usage: RealmGameRoad.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
hall=""
first=""
fail() {
  echo "RealmGameRoad: $*" >&2
  for r in A B; do
    [ -d "$d/$r" ] && { echo "--- $r" >&2; cat "$d/$r"/state/GameLogs/*.txt 2>/dev/null | grep -v "missing\|Error opening" | tail -n 20 >&2; }
  done
  tail -n 10 "$d/hall.err" >&2 2>/dev/null || true
  exit 1
}
check=RealmGameRoad
. "$here/WindowLib.sh"
trap '[ -z "$first" ] || kill -9 "$first" 2>/dev/null || true; [ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
B="$d/B"
# The realm's games listen where the game connects for them: the join
# reply's address, on the game's own port.
VHARUNE2_ROOT="$A" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  --game-port 4000 --data "$d/kit" >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
rport=$(sed -n 's/^realm port //p' "$d/hall.out")
grep -q '^game port ' "$d/hall.out" || fail "the service hosts no realm games"
mkdir -p "$B/config"
cp "$A/config/user.reg" "$B/config/user.reg"
for pair in ana:Ana bob:Bob; do
  who=${pair%%:*}
  name=${pair#*:}
  echo "$who-pass-1" | "$bin/vqhall" "$d/S" account add "$who" >/dev/null || fail "no account $who"
  made=$("$bin/vqnet" realm "127.0.0.1:$rport" --ticket "$("$bin/vqhall" "$d/S" ticket "$who")" --realm Local \
    create "$name" 0) || fail "vqnet: $made"
  [ "$made" = "status 0" ] || fail "the realm made no character for $who: $made"
done
start_game "$d/a.out" "$A" realm-create.txt ""
first=$started
awaitin "$A" "Lobby: game created Duel type 2" 400 || fail "Ana's lobby created no realm game"
awaitin "$A" "Lobby: join Duel type 3 address 127.0.0.3" 300 || fail "Ana's lobby did not join her realm game"
i=0
until grep -q "Ana entered at level" "$d/hall.err" "$d/hall.out" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 400 ] || fail "Ana never entered the realm's game"; sleep 0.1
done
start_game "$d/b.out" "$B" realm-join.txt "VQ_FRAME_DUMP=$d/frames VQ_FRAME_DUMP_EVERY=25"
game=$started
awaitin "$B" "Lobby: games 1" 400 || fail "Bob's list did not show the game"
awaitin "$B" "Lobby: game information \"Elapsed Time: " 300 || fail "the press on Duel showed no information"
awaitin "$B" "Lobby: join Duel type 3" 300 || fail "Bob did not join Duel"
i=0
until grep -q "Bob entered at level" "$d/hall.err" "$d/hall.out" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 400 ] || fail "Bob never entered the realm's game"; sleep 0.1
done
# Both in one game of the service: the same game number before each name.
ids=$(cat "$d/hall.err" "$d/hall.out" | sed -n 's/.*game \([0-9]*\): \(Ana\|Bob\) entered at level.*/\1/p' | sort -u)
[ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "Ana and Bob entered different games: $ids"
sleep 3
last=$(ls "$d/frames" 2>/dev/null | tail -n 1)
[ -z "$last" ] || cp "$d/frames/$last" "$shots/bob-in-realm-duel.png"
echo "RealmGameRoad: $(logof "$A" | grep -o 'Lobby: game created.*' | head -n 1); $(logof "$B" | grep -o 'Lobby: join Duel.*' | head -n 1); $(logof "$B" | grep -o 'Lobby: game information.*' | head -n 1); service game $ids"
