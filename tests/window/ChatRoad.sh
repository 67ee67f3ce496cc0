#!/bin/sh
# Two players' chat over the local service, in real windows under a virtual
# X display, each game in a root of its own driven by its input script
# through SDL's event queue: Bob enters chat first (chat-bob.txt); once his
# log says he is in the channel, Ana enters it and says "hello"
# (chat-ana.txt). Bob picks Ana's figure in the user strip and whispers; Ana
# answers with "/r fine"; Bob squelches her, and her next line no longer
# reaches him. Bob's frame with Ana's figure selected goes to SHOTS.
# usage: ChatRoad.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
hall=""
first=""
fail() {
  echo "ChatRoad: $*" >&2
  for r in A B; do
    echo "--- $r" >&2
    logof "$d/$r" | grep -v "missing\|Error opening" | tail -n 20 >&2
  done
  exit 1
}
check=ChatRoad
. "$here/WindowLib.sh"
trap '[ -z "$first" ] || kill -9 "$first" 2>/dev/null || true; [ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
A="$d/A"
B="$d/B"
VHARUNE2_ROOT="$A" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
mkdir -p "$B/config"
cp "$A/config/user.reg" "$B/config/user.reg"
for who in ana bob; do
  echo "$who-pass-1" | "$bin/vqhall" "$d/S" account add "$who" >/dev/null || fail "no account $who"
done
start_game "$d/b.out" "$B" chat-bob.txt "VQ_FRAME_DUMP=$d/frames VQ_FRAME_DUMP_EVERY=10 VQ_FRAME_DUMP_LIMIT=2000"
first=$started
awaitin "$B" "Lobby: channel " 400 || fail "Bob did not enter chat"
start_game "$d/a.out" "$A" chat-ana.txt ""
game=$started
awaitin "$B" "Lobby: users 2" 400 || fail "Ana never showed in Bob's user strip"
awaitin "$B" 'Lobby: chat 0 "<[^>]*[Aa]na> hello"' 300 || fail "Ana's hello did not reach Bob behind her name"
awaitin "$B" 'Lobby: chat 2 "You whisper to [^:]*[Aa]na: how are you"' 600 || fail "Bob's whisper was not sent to Ana"
# The frames after the whisper: Ana still selected in Bob's strip.
sleep 1
selected=$(ls "$d/frames" 2>/dev/null | tail -n 1)
[ -n "$selected" ] || fail "Bob's game wrote no frame"
cp "$d/frames/$selected" "$shots/bob-strip-selected.png"
awaitin "$A" 'Lobby: chat 2 "[^"]*[Bb]ob[)]* whispers: how are you"' 100 || fail "Ana was not told Bob's whisper"
awaitin "$B" 'Lobby: chat 2 "[^"]*[Aa]na[)]* whispers: fine"' 400 || fail "Ana's /r fine did not reach Bob as a whisper"
awaitin "$B" "has been squelched" 600 || fail "Bob's squelch was not answered"
grep -qi "ana" "$B/config/ignorelist" 2>/dev/null || fail "Bob's ignore list does not hold ana"
awaitin "$A" 'Lobby: chat 0 "<[^>]*[Aa]na> still here"' 600 || fail "Ana's next line was not sent"
sleep 3
! logof "$B" | grep -q "still here" || fail "Ana's line after the squelch reached Bob"
# Ana's figure is the strip's second slot: the selection marker rings her
# feet in white; Bob's own slot shows no more than his name there.
ana=$(python3 "$here/FrameBright.py" "$shots/bob-strip-selected.png" 108 553 162 583 700) || fail "the frame cannot be read"
bob=$(python3 "$here/FrameBright.py" "$shots/bob-strip-selected.png" 48 553 102 583 700) || fail "the frame cannot be read"
[ "$ana" -gt 100 ] && [ "$ana" -gt $((2 * bob)) ] || fail "no selection marker at Ana's figure in Bob's strip ($ana lit against $bob)"
echo "ChatRoad: $(logof "$B" | grep -o 'Lobby: chat 0 "<[^>]*[Aa]na> hello"' | head -n 1); Ana: $(logof "$A" | grep -o 'whispers: how are you' | head -n 1); Bob: $(logof "$B" | grep -o 'whispers: fine' | head -n 1); ignore list: $(tr '\n' ' ' <"$B/config/ignorelist"); marker $ana lit against $bob"
