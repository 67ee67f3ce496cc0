# Sourced by the real-window runs: the tools they need, a temporary folder,
# a virtual X display of its own, the kit, the game's daily log and waits on
# it, and the game's window. Before sourcing: check=NAME, bin=BINDIR and a
# fail function; the game's pid goes in $game, its output in $out (or
# "$d/out").
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "$check: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
d=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -z "$game" ] || kill -9 "$game" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$d"
}
trap cleanup EXIT
# A display of its own, on the first free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$d/display" 2>"$d/xvfb.err" &
xvfb=$!
i=0
until [ -s "$d/display" ]; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "Xvfb did not start: $(cat "$d/xvfb.err")"; sleep 0.1
done
export DISPLAY=":$(cat "$d/display")"
unset SDL_VIDEODRIVER VQ_HEADLESS VQ_TEST_CLOCK VQ_INPUT_SCRIPT
export SDL_AUDIODRIVER=dummy
VHARUNE2_ROOT="$d/make" "$bin/vqdata" make "$d/kit" >/dev/null
# The daily log of the run so far, in "$d/log" ($root is the game's root).
log() { cat "$root"/state/GameLogs/*.txt >"$d/log" 2>/dev/null || true; }
# Waits until the log holds a line matching the pattern, at most N tenths of
# a second (200 by default).
await() {
  i=0
  while :; do
    log
    grep -q "$1" "$d/log" && return 0
    i=$((i + 1)); [ $i -lt "${2:-200}" ] || return 1
    sleep 0.1
  done
}
# The logs of a root so far, for the runs with more than one root.
logof() { cat "$1"/state/GameLogs/*.txt 2>/dev/null || true; }
# Waits until the root's log matches, at most N tenths of a second.
awaitin() {
  i=0
  until logof "$1" | grep -q "$2"; do
    i=$((i + 1)); [ $i -lt "$3" ] || return 1
    sleep 0.1
  done
}
# Waits until the root's log has at least COUNT lines matching, at most N
# tenths of a second.
awaitcount() {
  i=0
  until [ "$(logof "$1" | grep -c "$2")" -ge "$3" ]; do
    i=$((i + 1)); [ $i -lt "$4" ] || return 1
    sleep 0.1
  done
}
# "start_game OUT ROOT SCRIPT ENV" runs a game of the root with its script in the
# background as the process whose id it leaves in $started.
start_game() {
  out=$1
  shift
  (exec env VHARUNE2_ROOT="$1" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/$2" $3 "$bin/Game" -w >"$out" 2>&1) &
  started=$!
}
# How many lines of the log match the pattern.
count() { log; grep -c "$1" "$d/log" || true; }
# Waits up to N tenths of a second (20 by default) until more lines than
# COUNT match the pattern.
await_more() {
  i=0
  while [ "$(count "$1")" -le "$2" ]; do
    i=$((i + 1)); [ $i -lt "${3:-20}" ] || return 1
    sleep 0.1
  done
}
# After a click on an NPC: waits until more NPC menus than COUNT opened, at
# most 12 s. An NPC with a quest to tell speaks first; Escape skips each
# speech, as a player would.
await_npc_menu() {
  for wait in 1 2 3 4 5 6; do
    await_more "Unit points: npc menu open" "$1" 20 && return 0
    [ "$(count 'Unit points: npc speech shown')" -gt "$(count 'Unit points: npc speech ended')" ] && xdotool key Escape
  done
  return 1
}
# The game's shown window, focused (no window manager does it): $window.
# LABEL names the run in failures.
find_window() {
  window=""
  i=0
  until [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 600 ] || fail "${1:+$1: }no window: $(tail -n 5 "${out:-$d/out}")"
    kill -0 "$game" 2>/dev/null || fail "${1:+$1: }the game ended before its window showed: $(tail -n 5 "${out:-$d/out}")"
    sleep 0.1
    window=$(xdotool search --onlyvisible --pid "$game" --name '^Vharune II$' 2>/dev/null | tail -n 1 || true)
  done
  sleep 0.3
}
# True when the box LEFT TOP RIGHT BOTTOM lies well inside the world view.
inside() { [ "$1" -ge 8 ] && [ "$2" -ge 8 ] && [ "$3" -le 632 ] && [ "$4" -le 423 ]; }
# A click on the floor a third of the way from the figure (the view's middle,
# 320 220) toward the box LEFT TOP RIGHT BOTTOM, well inside the view, walks
# toward it.
walk_toward() {
  cx=$(( ($1 + $3) / 2 )); cy=$(( $4 - 10 ))
  x=$(( 320 + (cx - 320) / 3 )); y=$(( 220 + (cy - 220) / 3 ))
  [ $x -ge 40 ] || x=40; [ $x -le 600 ] || x=600; [ $y -ge 40 ] || y=40; [ $y -le 400 ] || y=400
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.1
  xdotool click 1
}
# Walks toward the box BOXFN prints until it lies inside the view, at most
# twelve walks; WHAT names it in failures.
walk_into_view() {
  _box="$1"; _what="$2"
  for _walk in 1 2 3 4 5 6 7 8 9 10 11 12; do
    set -- $($_box)
    [ $# -ge 4 ] || fail "the game logged no drawn box of $_what"
    inside "$@" && return 0
    walk_toward "$@"
    sleep 1.5
  done
  fail "twelve walks did not bring $_what into the view: $($_box)"
}
# A click on the title, one on the main menu's Single Player (264-536
# across, 189-224 down), a character made, then the town's first frames.
enter_town() {
  await "Launcher: screen title" 200 || fail "$1: no title"
  sleep 0.5
  # A press while the window is still being mapped may not arrive: each is
  # pressed again until the next screen shows.
  for try in 1 2 3 4 5; do
    find_window "$1"
    xdotool mousemove --window "$window" 400 300 click 1
    await "Launcher: screen main-menu" 20 && break
  done
  await "Launcher: screen main-menu" 1 || fail "$1: no main menu"
  for try in 1 2 3 4 5; do
    find_window "$1"
    xdotool mousemove --window "$window" 400 207 click 1
    await "Launcher: screen char-create" 20 && break
  done
  await "Launcher: screen char-create" 1 || fail "$1: no creation screen"
  # The amazon (195-283 across, 157-341 down) pointed at, then clicked; the
  # name typed and Enter (each run has a root of its own, so no save yet).
  for try in 1 2 3 4 5; do
    find_window "$1"
    xdotool mousemove --window "$window" 239 250
    sleep 0.3
    xdotool click 1
    sleep 0.8
    xdotool type --delay 50 Hero
    xdotool key Return
    if await "Unit points: pointer" 50; then
      find_window "$1"
      return 0
    fi
  done
  fail "$1: the town did not start"
}
# Waits for the game to end, at most N tenths of a second; its exit status.
ended() {
  i=0
  while kill -0 "$game" 2>/dev/null; do
    i=$((i + 1)); [ $i -le "$1" ] || return 1
    sleep 0.1
  done
  status=0
  wait "$game" || status=$?
  game=""
  return 0
}
