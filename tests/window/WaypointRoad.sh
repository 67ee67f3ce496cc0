#!/bin/sh
# The waypoints in a real window, under a virtual X display: a saved
# character that found the maze's and the fields' waypoints in earlier games
# (made by "vqsrv char new --waypoints") is chosen on the selection; real
# pointer moves over the town's waypoint (its box logged with
# VQ_LOG_UNIT_POINTS=1) until one hovers it, then clicks walk the figure to
# it and open its panel; a real click on the fields' entry (its box logged
# the same way) takes the figure to level 2, the panel closed; the close
# button ends the program.
# usage: WaypointRoad.sh BINDIR VQSRV
set -eu
bin="$1"; vqsrv="$2"
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "WaypointRoad: $*" >&2; [ -f "$d/log" ] && tail -n 20 "$d/log" >&2; exit 1; }
check=WaypointRoad
. "$here/WindowLib.sh"

# The fields (level 2) and the maze (level 21) hold the kit's other waypoints.
root="$d/root"
mkdir -p "$root/data/save"
made=$(VHARUNE2_ROOT="$d/make" "$vqsrv" "$d/kit" char new --class 0 --name Hero --waypoints 2,21 --out "$root/data/save/Hero.vqs" 2>&1) ||
  fail "no saved character with the waypoints was made: $made"

out="$d/out"
VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_LOG_UNIT_POINTS=1 "$bin/Game" -w >"$out" 2>&1 &
game=$!
find_window waypoint
await "Launcher: screen title" 200 || fail "no title"
sleep 0.5
for try in 1 2 3 4 5; do
  find_window waypoint
  xdotool mousemove --window "$window" 400 300 click 1
  await "Launcher: screen main-menu" 20 && break
done
await "Launcher: screen main-menu" 1 || fail "no main menu"
# Single Player: the selection, now that a character is saved.
for try in 1 2 3 4 5; do
  find_window waypoint
  xdotool mousemove --window "$window" 400 207 click 1
  await "Launcher: screen char-select" 20 && break
done
await "Launcher: screen char-select" 1 || fail "no character selection"
# End selects the list's last row, the one saved character; then OK.
sleep 0.5
for try in 1 2 3 4 5; do
  find_window waypoint
  xdotool key End
  sleep 0.3
  xdotool mousemove --window "$window" 417 555
  sleep 0.2
  xdotool click 1
  await "Launcher: chosen Hero " 30 && break
done
await "Launcher: chosen Hero " 1 || fail "End and OK did not play the saved character"
await "Unit points: pointer" 200 || fail "the saved character's game did not start"
find_window waypoint

# The town's waypoint (objects row 340): its last drawn box and id.
wp_box() { log; grep "Unit points: object [0-9]* class 340 drawn" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12, $5 }'; }
await "Unit points: object [0-9]* class 340 drawn" 100 || fail "the game logged no drawn box of the town's waypoint"
walk_into_view wp_box "the town's waypoint"
# Real pointer moves over its box until one hovers it, then a click: the
# figure walks to it; the first touch may only light it, so it is clicked
# again until the panel (state 20) opens, at most four times.
opened=""
for try in 1 2 3 4; do
  set -- $(wp_box)
  left=$1; top=$2; right=$3; bottom=$4; id=$5
  hit=""
  for row in 4 5 6 3 7 2 1; do
    y=$(( top + (bottom - top) * row / 8 ))
    for col in 3 2 4 1 5; do
      x=$(( left + (right - left) * col / 6 ))
      xdotool mousemove --window "$window" "$x" "$y"
      if await "Unit points: pointer $x $y " 30 &&
         grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover 2 $id\$"; then
        hit=yes; break 2
      fi
    done
  done
  [ -n "$hit" ] || { sleep 0.5; continue; }
  xdotool click 1
  if await "Unit points: ui open 20\$" 80; then opened=yes; break; fi
done
[ -n "$opened" ] || fail "no real click on the town's waypoint opened its panel: $(wp_box)"
await "Unit points: waypoint entry [0-9]* level 2 drawn" 30 || fail "the panel logged no usable entry of level 2"
usable=$(count "Unit points: waypoint entry [0-9]* level [0-9]* drawn")
set -- $(log; grep "Unit points: waypoint entry [0-9]* level 2 drawn" "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13 }')
[ $# -eq 4 ] || fail "the fields' entry has no box"
# The panel seen, as a player sees it before a click.
sleep 0.5
xdotool mousemove --window "$window" $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 ))
sleep 0.3
xdotool click 1
await "Unit points: controlled unit at .* in level 2\$" 150 || fail "the click on the fields' entry did not take the figure to level 2"
await "Unit points: ui closed 20\$" 30 || fail "the panel stayed open after the travel"
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s in the fields"
[ "$status" = 0 ] || fail "the close in the fields ended the game with $status"
echo "WaypointRoad: a click on the town's waypoint opened its panel ($usable usable entries); a click on the fields' entry took the figure to level 2; closed"
