#!/bin/sh
# The lobby in a real window under a virtual X display, by the input scripts
# through SDL's event queue, against the local service:
# - a realm character (lobby-enter.txt): the figure chosen in selection
#   and the waiting room's move (dumped frames five apart differ inside
#   their boxes); the waiting room's character lines and the realm's
#   messages in index order; Enter Chat shows the chat layout with its
#   channel title and buttons; Quit goes back to character selection with
#   the realm connection still open;
# - an open character (lobby-open.txt): chat with Ladder disabled;
# - the service stopped while in chat (lobby-lost.txt): within 15 s the
#   lobby shows 5351, and its OK goes back to the launcher.
# usage: LobbyRoad.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
mkdir -p "$shots"
hall=""
fail() {
  echo "LobbyRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Lobby: \|Launcher: " | tail -n 20 >&2 || true
  cat "$d/hall.err" 2>/dev/null | tail -n 10 >&2 || true
  exit 1
}
check=LobbyRoad
. "$here/WindowLib.sh"
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
root="$d/root"
pixels() { python3 "$here/ShotPixels.py" "$@"; }
dumps() { ls "$1" 2>/dev/null | wc -l; }
nth() { ls "$1" | sed -n "${2}p"; }
# Open connections to the realm's port.
realm_links() {
  python3 - "$rport" <<'EOF'
import sys
port = "%04X" % int(sys.argv[1])
n = 0
for name in ("/proc/net/tcp", "/proc/net/tcp6"):
    try:
        lines = open(name).read().splitlines()[1:]
    except OSError:
        continue
    n += sum(1 for l in lines if l.split()[2].endswith(":" + port) and l.split()[3] == "01")
print(n)
EOF
}
serve() {
  VHARUNE2_ROOT="$root" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
    >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
  hall=$(sed -n 's/^pid //p' "$d/hall.out")
  rport=$(sed -n 's/^realm port //p' "$d/hall.out")
}
serve
env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/logon-new.txt" \
  timeout 90 "$bin/Game" -w >"$d/game.out" 2>&1 || fail "logon-new.txt ended badly: $(tail -n 5 "$d/game.out")"
ticket=$("$bin/vqhall" "$d/S" ticket ana)
made=$("$bin/vqnet" realm "127.0.0.1:$rport" --ticket "$ticket" --realm Local create Hero 0) || fail "vqnet: $made"
[ "$made" = "status 0" ] || fail "the realm made no character: $made"

# The realm character, every fifth frame dumped.
f="$d/frames-enter"
rm -f "$root"/state/GameLogs/*.txt
start_game "$d/game.out" "$root" lobby-enter.txt "VQ_FRAME_DUMP=$f VQ_FRAME_DUMP_EVERY=5 VQ_FRAME_DUMP_LIMIT=100000"
game=$started
await "Launcher: screen char-select" 400 || fail "no character selection"
chosen=$(( $(dumps "$f") + 1 ))
await "Lobby: screen waiting-room" 400 || fail "no waiting room"
first=$(( $(dumps "$f") + 1 ))
sleep 1.5
last=$(dumps "$f")
log
! grep -q "Lobby: screen chat" "$d/log" || fail "the waiting room was left before its frames were looked at"
await "Lobby: screen chat" 200 || fail "Enter Chat did not open the chat layout"
await "Lobby: channel " 100 || fail "no channel title"
sleep 0.7
chatn=$(dumps "$f")
await "Lobby: ends with mode 4" 200 || fail "Quit did not go back to the launcher"
await_more "Launcher: screen char-select" 1 100 || fail "no character selection after Quit"
sleep 0.5
[ "$(realm_links)" -ge 1 ] || fail "the realm connection was closed on the way back to character selection"
ended 200 || fail "the game did not close"
log
! grep -q "realm not restored" "$d/log" || fail "the lobby lost the realm"
# The frames, looked at once the game has ended.
# In selection the chosen character's figure (at 280 370) moves: some of
# the last frames five apart differ inside its box.
moved=0
i=$((first - 9))
[ $i -ge "$chosen" ] || i=$chosen
while [ $i -lt $((first - 1)) ]; do
  changed=$(pixels changed "$f/$(nth "$f" $i)" "$f/$(nth "$f" $((i + 1)))" 280 322 45)
  [ "$changed" -eq 0 ] || moved=$((moved + 1))
  i=$((i + 1))
done
[ "$moved" -ge 3 ] || fail "the chosen character's figure moved in $moved frame pairs of selection"
[ "$last" -ge $((first + 2)) ] || fail "too few frames of the waiting room ($first to $last)"
# The figure stands at 66 571, 64 x 96 on its bottom row's middle.
pairs=0
still=0
i=$first
while [ $i -lt "$last" ]; do
  a=$(nth "$f" $i); b=$(nth "$f" $((i + 1)))
  changed=$(pixels changed "$f/$a" "$f/$b" 66 523 45)
  pairs=$((pairs + 1))
  [ "$changed" -gt 0 ] || still=$((still + 1))
  i=$((i + 1))
done
# The kit's standing figure rises and sinks evenly, so one position in its
# loop of seven matches the one five on: at most a third may match.
[ $((still * 3)) -le "$pairs" ] || fail "the figure stood still in $still of $pairs frame pairs five frames apart"
cp "$f/$(nth "$f" "$last")" "$shots/waiting-room.png"
room="$f/$(nth "$f" "$last")"
# The character lines (143-373 across, 501-588 down) and the realm's
# messages (447-737 across, 129-398 down) are drawn.
[ "$(pixels bright "$room" 143 501 373 588 300)" -gt 50 ] || fail "no character lines drawn"
[ "$(pixels bright "$room" 447 129 737 398 300)" -gt 50 ] || fail "no realm messages drawn"
grep -q 'Lobby: character line ".*Hero"' "$d/log" || fail "the first character line does not name Hero"
[ "$(grep -c 'Lobby: character line' "$d/log")" -eq 4 ] || fail "not four character lines"
info=$(grep 'Lobby: information ' "$d/log" | tail -n 1)
case "$info" in
  *"Welcome to the local hall.The local realms keep your characters between games."*) ;;
  *) fail "the realm's messages are not in index order: $info" ;;
esac
chat="$f/$(nth "$f" "$chatn")"
cp "$chat" "$shots/chat.png"
# The channel title (28-382 across, 78-138 down), Send (27-107, 450-470)
# and Create (533-653, 449-469) are drawn, and the background changed.
[ "$(pixels bright "$chat" 28 78 382 138 300)" -gt 20 ] || fail "no channel title drawn"
[ "$(pixels bright "$chat" 27 450 107 470 300)" -gt 10 ] || fail "no Send button drawn"
[ "$(pixels bright "$chat" 533 449 653 469 300)" -gt 10 ] || fail "no Create button drawn"
[ "$(pixels changed "$room" "$chat" 400 300 40)" -gt 100 ] || fail "the chat layout has the waiting room's background"
enter=$(grep -o 'Lobby: button .*' "$d/log" || true)

# The open character: chat with Ladder disabled from entry to the end.
mv "$d/log" "$d/log-enter"
rm -f "$root"/state/GameLogs/*.txt
c="$d/frames-open"
env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/lobby-open.txt" \
  VQ_FRAME_DUMP="$c" VQ_FRAME_DUMP_EVERY=5 VQ_FRAME_DUMP_LIMIT=100000 \
  timeout 90 "$bin/Game" -w >"$d/game.out" 2>&1 || fail "lobby-open.txt ended badly: $(tail -n 5 "$d/game.out")"
log
# In creation the clicked figure (195-283 across, 157-341 down) steps
# forward: a frame of the creation screen differs from its first, standing
# frame far more than the next standing frames do. The frames are placed
# on the log's clock by their files' times.
stepped=$(python3 - "$c" "$d/log" "$here/ShotPixels.py" <<'EOF'
import os, subprocess, sys, time
folder, log, tool = sys.argv[1:4]
def at(line):
    h, m, s = line[:12].split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)
def clock(path):
    t = os.path.getmtime(path)
    l = time.localtime(t)
    return l.tm_hour * 3600 + l.tm_min * 60 + l.tm_sec + t % 1
lines = open(log, errors="replace").read().splitlines()
start = next(at(l) for l in lines if "Launcher: screen char-create" in l)
end = next(at(l) for l in lines if "Lobby: screen waiting-room" in l)
frames = sorted(f for f in os.listdir(folder) if start + 0.3 < clock(os.path.join(folder, f)) < end - 0.3)
def changed(a, b):
    return int(subprocess.check_output([sys.executable, tool, "changed", os.path.join(folder, a),
                                        os.path.join(folder, b), "239", "249", "44"]))
if len(frames) < 8:
    print("too-few %d" % len(frames))
    sys.exit()
idle = max(changed(frames[0], f) for f in frames[1:4])
step = max(changed(frames[0], f) for f in frames[4::2])
print("%d %d" % (idle, step))
EOF
)
set -- $stepped
[ "$1" != "too-few" ] || fail "too few frames of the creation screen ($2)"
[ "$2" -gt $(( 3 * $1 + 200 )) ] || fail "the clicked figure did not step forward (standing $1, after the click $2)"
grep -q "Lobby: screen chat" "$d/log" || fail "the open character did not enter chat"
grep -q "Lobby: button ladder disabled" "$d/log" || fail "Ladder is not disabled for an open character"
! grep -q "Lobby: button ladder enabled" "$d/log" || fail "Ladder was enabled again for an open character"
grep -q "Lobby: ends with mode 4" "$d/log" || fail "Quit did not go back to the launcher"
[ -z "$enter" ] || fail "the realm character's buttons changed: $enter"

# The service stopped while in chat.
rm -f "$root"/state/GameLogs/*.txt
start_game "$d/game.out" "$root" lobby-lost.txt ""
game=$started
await "Lobby: screen chat" 400 || fail "lobby-lost.txt did not enter chat"
await "Lobby: channel " 100 || fail "lobby-lost.txt joined no channel"
kill "$hall"
hall=""
lostAt=$(date +%s)
await "Lobby: popup $(sed -n 's/^5351\t\t//p' "$here/../../data/strings/ENG/string.txt")" 160 ||
  fail "no 5351 popup within 16 s of the service stopping"
took=$(( $(date +%s) - lostAt ))
[ "$took" -le 15 ] || fail "the 5351 popup took $took s"
sleep 0.5
find_window lost
xdotool mousemove --window "$window" 399 321 click 1
await "Lobby: ends with mode 4" 50 || fail "the popup's OK did not go back to the launcher"
ended 300 || fail "the game did not close after the lost service"
echo "LobbyRoad: creation's figure standing and stepping $stepped, selection's figure moving in $moved frame pairs, the waiting room's in $pairs; $(grep -o 'Lobby: information .*' "$d/log-enter" | tail -n 1); open character: ladder disabled; 5351 after $took s"
