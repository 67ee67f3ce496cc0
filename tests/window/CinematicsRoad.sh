#!/bin/sh
# The cinematics road in the full-screen software start (OpenGL too old for
# the others) under a virtual X display, by real clicks: with the progress
# value at level 3 the screen offers the intro and acts 2 and 3, a click on
# the act-4 button does nothing, a click on act 2 plays its video (its
# frames dumped) and the screen comes back. In a fresh root without the
# value the screen offers the intro only and the value is written with 34.
# usage: CinematicsRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
fail() {
  echo "CinematicsRoad: $*" >&2
  [ -f "$d/log" ] && grep "Launcher: \|Video: " "$d/log" | tail -n 15 >&2
  exit 1
}
check=CinematicsRoad
. "$here/WindowLib.sh"
key='[Software\\Quarrow Entertainment\\Vharune II]'
start() {
  rm -f "$d/log"
  MESA_GL_VERSION_OVERRIDE=2.1 VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_FRAME_DUMP="$d/frames-$1" \
    VQ_FRAME_DUMP_LIMIT=100000 "$bin/Game" >"$d/$1.out" 2>&1 &
  game=$!
  out="$d/$1.out"
  find_window "$1"
}
# The window's point of the game's 800 x 600 point X Y: the full-screen
# window may be smaller than the game's picture, which is scaled to it.
scaled() {
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  set -- "$1" "$2" $size
  echo "$(($1 * $3 / 800)) $(($2 * $4 / 600))"
}
click_at() {
  xdotool mousemove --window "$window" $(scaled "$1" "$2") click 1
}
# Presses at X Y until the log has one more line matching the pattern.
press() {
  before=$(count "$3")
  for try in 1 2 3 4 5; do
    find_window "$4"
    click_at "$1" "$2"
    await_more "$3" "$before" 30 && return 0
  done
  fail "$4: the press at $1 $2 did not bring \"$3\""
}
# The title, then the main menu's Cinematics (402-537 across, 503-528 down).
to_cinematics() {
  await "Launcher: screen title" 300 || fail "$1: no title"
  sleep 0.5
  press 400 300 "Launcher: screen main-menu" "$1"
  press 469 515 "Launcher: screen cinematics" "$1"
}
close_game() {
  python3 "$here/SendClose.py" "$window"
  ended 100 || fail "$1: the close did not end the game"
}

# Level 3: the value's fourth number holds bit 64.
root="$d/level3"
mkdir -p "$root/config"
printf '; settings store: [key] sections, name=type:value lines\n%s\nAux Gatherhall=sz:2.7.11.64\n' "$key" \
  >"$root/config/user.reg"
start level3
to_cinematics level3
grep -q "Launcher: screen cinematics level 3" "$d/log" || fail "level3: not offered at level 3"
! grep -q "Video: open .*Act0" "$d/log" || fail "level3: a video played before any was chosen"
# The classic layout's buttons, 272 wide from 262, 35 high, their feet at
# 316 + 43 k: act 4 (k 3) is not offered, act 2 (k 1) is.
click_at 398 427
sleep 1.5
log
! grep -q "Video: open .*Act0" "$d/log" || fail "level3: the act-4 button played a video"
frames_before=$(ls "$d/frames-level3" | wc -l)
press 398 341 "Video: open .*Act02start" level3
await "Act02start640x292.bik ended at frame" 600 || fail "level3: the act-2 video did not end"
awaitcount "$root" "Launcher: screen cinematics level 3" 2 100 || fail "level3: the screen did not come back"
frames_after=$(ls "$d/frames-level3" | wc -l)
[ "$frames_after" -gt $((frames_before + 10)) ] || fail "level3: the video's frames were not dumped ($frames_before, $frames_after)"
played=$(grep -o "Act02start640x292.bik ended at frame [0-9]*" "$d/log" | awk '{ print $NF }')
close_game level3

# No value: the start plays the intro (a click ends it) and writes the value.
root="$d/fresh"
start fresh
await "Video: open .*vqintro" 300 || fail "fresh: no introduction"
sleep 0.5
click_at 400 300
to_cinematics fresh
grep -q "Launcher: screen cinematics level 1" "$d/log" || fail "fresh: more than the intro offered"
grep -q "^Aux Gatherhall=sz:2.7.11.34" "$root/config/user.reg" || fail "fresh: the value is not 34: $(grep Aux "$root/config/user.reg")"
close_game fresh
# A value that is not four numbers, by menu-cinematics.txt in a window: no
# introduction at the start, the intro only offered, the value written anew.
root="$d/unparsed"
mkdir -p "$root/config"
printf '; settings store: [key] sections, name=type:value lines\n%s\nAux Gatherhall=sz:not numbers\n' "$key" \
  >"$root/config/user.reg"
rm -f "$d/log"
env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$here/../scripts/menu-cinematics.txt" \
  timeout 120 "$bin/Game" -w >"$d/unparsed.out" 2>&1 || fail "unparsed: the run ended badly: $(tail -n 5 "$d/unparsed.out")"
log
grep -q "Launcher: screen cinematics level 1" "$d/log" || fail "unparsed: more than the intro offered"
grep -q "^Aux Gatherhall=sz:2.7.11.34" "$root/config/user.reg" || fail "unparsed: the value is not 34: $(grep Aux "$root/config/user.reg")"
[ "$(grep -c "Launcher: screen main-menu" "$d/log")" -ge 2 ] || fail "unparsed: the back button did not lead to the main menu"
echo "CinematicsRoad: level 3 offered three videos, act 2 played to frame $played with $((frames_after - frames_before)) frames dumped and the screen came back; a fresh root offered the intro only and holds 34"
