#!/bin/sh
# The player's road to the online service in a real window under a virtual X
# display: the local service started by scripts/local-hall.sh, which points
# the game's settings at it; the title, then a click on the main menu's
# online button; the connecting popup shows, the client's log says it
# connected, and the logon screen opens with no error popup. A picture of the
# window after the click and at the end goes to SHOTS.
# usage: OnlineButtonCheck.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
hall=""
fail() {
  echo "OnlineButtonCheck: $*" >&2
  [ -f "$d/log" ] && tail -n 20 "$d/log" >&2
  [ -z "$hall" ] || kill "$hall" 2>/dev/null || true
  exit 1
}
check=OnlineButtonCheck
. "$here/WindowLib.sh"
# The service goes with everything else, however the run ends.
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
root="$d/root"
[ -z "${KEEP:-}" ] || echo "OnlineButtonCheck: files in $d"
shot() { [ -n "${window:-}" ] && python3 "$here/WindowShot.py" "$window" "$shots/$1.png"; }
VHARUNE2_ROOT="$root" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 >"$d/hall.out" 2>"$d/hall.err" ||
  fail "the service did not start: $(cat "$d/hall.err")"
hall=$(awk '/^pid /{ print $2 }' "$d/hall.out")
grep -q "^online port " "$d/hall.out" || fail "no online port: $(cat "$d/hall.out")"
out="$d/game.out"
VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" "$bin/Game" -w >"$out" 2>&1 &
game=$!
find_window online
await "Launcher: screen title" 200 || fail "no title"
sleep 0.5
for try in 1 2 3 4 5; do
  find_window online
  xdotool mousemove --window "$window" 400 300 click 1
  await "Launcher: screen main-menu" 20 && break
done
await "Launcher: screen main-menu" 1 || fail "no main menu"
for try in 1 2 3 4 5; do
  find_window online
  xdotool mousemove --window "$window" 400 248 click 1
  await "Connect to Gatherhall" 20 && break
done
await "Connect to Gatherhall" 1 || fail "the online button did not connect"
shot connecting || true
ghlog="$root/state/GameLogs/GatherhallLog.txt"
i=0
until grep -qs "Connected to Gatherhall" "$ghlog"; do
  i=$((i + 1)); [ $i -lt 200 ] || fail "the client's log has no \"Connected to Gatherhall\": $(find "$root" -name GatherhallLog.txt -exec cat {} \;)"
  sleep 0.1
done
await "Launcher: screen logon" 100 || fail "no logon screen"
sleep 1
log
if grep -q "Launcher: notice 5" "$d/log"; then fail "an error popup: $(grep 'Launcher: notice' "$d/log")"; fi
shot logon || true
echo "OnlineButtonCheck: $(grep 'Connected to' "$ghlog" | tr -d '\r' | tr '\n' ' ')"
kill "$hall" 2>/dev/null || true
