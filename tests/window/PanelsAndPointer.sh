#!/bin/sh
# Panels and the pointer as a player meets them in a real window under a
# virtual X display, by real pointer moves, clicks and keys: the town's NPC's
# Trade opened and closed by Escape and again by the inventory's close
# button, twenty clicks on the open shop that leave the figure on its square,
# twenty clicks on the control panel and twenty on the open inventory while a
# walk goes on that do not turn it, an item lifted from its place and put back
# with the drawn item on the pointer in the window's picture; then a
# full-screen start without OpenGL 3.3 (the software renderer in its place)
# left by a real click on the middle of its drawn Exit Game button.
# usage: PanelsAndPointer.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
fail() { echo "PanelsAndPointer: $*" >&2; shot fail || true; [ -f "$d/log" ] && tail -n 20 "$d/log" >&2; exit 1; }
say() { echo "PanelsAndPointer: $*"; }
check=PanelsAndPointer
. "$here/WindowLib.sh"
shot() { [ -n "${window:-}" ] && python3 "$here/WindowShot.py" "$window" "$shots/$1.png"; }
point() { xdotool mousemove --window "$window" "$1" "$2"; }
click() { point "$1" "$2"; sleep 0.15; xdotool click 1; }
# The figure's square: X Y.
square() { log; grep "Unit points: controlled unit square" "$d/log" | tail -n 1 | awk '{ print $7, $8 }'; }
# Waits until the figure's square holds still for a second.
settle() {
  prev=""
  for i in $(seq 1 30); do
    now=$(square); [ "$now" = "$prev" ] && return 0; prev=$now; sleep 0.5
  done
  fail "the figure did not come to rest"
}
npc_box() { log; grep "Unit points: monster [0-9]* class [0-9]* drawn" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12, $5 }'; }
# Real pointer moves over the NPC's box until one hovers it, then a click:
# its menu opens.
open_npc_menu() {
  walk_into_view npc_box "the NPC"
  before=$(count "Unit points: npc menu open")
  for try in 1 2 3 4 5; do
    set -- $(npc_box)
    hit=""
    for row in 2 3 4 5; do
      y=$(( $2 + ($4 - $2) * row / 7 ))
      for col in 2 3 4; do
        x=$(( $1 + ($3 - $1) * col / 6 ))
        point "$x" "$y"
        if await "Unit points: pointer $x $y " 30 &&
           grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover 1 $5\$"; then
          hit=yes; break 2
        fi
      done
    done
    [ -n "$hit" ] || continue
    xdotool click 1
    await_npc_menu "$before" && return 0
  done
  fail "no real click on the NPC's picture opened its menu: $(npc_box)"
}
# The first of the floor points GOALS ("X,Y ...") that hovers nothing: X Y.
free_floor() {
  for spot in $1; do
    x=${spot%,*}; y=${spot#*,}
    point "$x" "$y"
    await "Unit points: pointer $x $y " 30 || continue
    sleep 0.1; log
    grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover none\$" || continue
    echo "$x $y"; return 0
  done
  return 1
}
# A walk up the screen to the first free one of GOALS with twenty clicks on
# $POINTS ("X,Y ...") while it goes: the figure ends higher on the screen
# than it began, as the walk alone takes it ($WHAT names the clicks).
walk_with_clicks() {
  goals=$1
  settle
  set -- $(square); sx=$1; sy=$2
  goal=$(free_floor "$goals") || fail "$WHAT: no free floor above the figure to walk to"
  set -- $goal
  click "$1" "$2"
  for spot in $POINTS; do
    xdotool mousemove --window "$window" "${spot%,*}" "${spot#*,}" click 1
  done
  settle
  set -- $(square)
  [ $(( $1 + $2 )) -le $(( sx + sy - 3 )) ] ||
    fail "$WHAT: the walk up from $sx $sy ended at $1 $2 (the clicks turned the figure)"
}

# ---- the town and its NPC's trade ---------------------------------------------------
root="$d/town"
VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_LOG_UNIT_POINTS=1 "$bin/Game" -w >"$d/out" 2>&1 &
game=$!
find_window town
enter_town town
await "Unit points: monster [0-9]* class [0-9]* drawn" 50 || fail "no drawn box of the town's NPC"
open_npc_menu
sleep 0.5
# The menu's second line is Trade.
xdotool key Down; sleep 0.3; xdotool key Return
await "Unit points: shop open" 50 || fail "Trade (Down, Enter) opened no shop"
sleep 0.5; shot 01-shop
settle
here_sq=$(square)
# Twenty clicks over the shop's screen, none on the inventory's close button
# (338-370 across, 384-416 down).
for n in $(seq 1 20); do
  x=$(( 15 + (n * 131) % 610 )); y=$(( 15 + (n * 67) % 410 ))
  if [ $x -ge 330 ] && [ $x -le 378 ] && [ $y -ge 376 ]; then y=$((y - 100)); fi
  xdotool mousemove --window "$window" "$x" "$y" click 1
  sleep 0.05
done
sleep 1
[ "$(square)" = "$here_sq" ] || fail "twenty clicks on the open shop moved the figure from $here_sq to $(square)"
[ "$(count 'Unit points: shop closed')" -eq 0 ] || fail "a click on the shop closed it"
xdotool key Escape
await "Unit points: shop closed" 30 || fail "Escape did not close the shop"
say "Trade opened the shop; twenty clicks on it left the figure at $here_sq; Escape closed it"
open_npc_menu
sleep 0.5
xdotool key Down; sleep 0.3; xdotool key Return
await_more "Unit points: shop open" 1 50 || fail "Trade did not open the shop again"
sleep 0.5
click 354 400
await_more "Unit points: shop closed" 1 30 || fail "the inventory's close button did not close the shop"
sleep 0.5; shot 02-shop-closed
say "Trade again; the close button closed it"

# ---- clicks on the panels during a walk -----------------------------------------------
# Its top row and its art beside the bars and the orb, none of its buttons.
POINTS=""; for n in $(seq 1 10); do POINTS="$POINTS $(( 200 + n * 10 )),$(( 433 + (n * 7) % 40 )) $(( 530 + n * 8 )),$(( 433 + (n * 5) % 40 ))"; done
WHAT="twenty clicks on the control panel"
walk_with_clicks "320,70 250,80 390,80 320,120 200,110 440,110"
say "$WHAT during a walk left it going where it went"
# What the panel's buttons opened (the skill popup, the mini panel) closes;
# with nothing left to close Escape opens the game menu, which a second one
# closes again.
menus=$(count "Unit points: ui open 9")
xdotool key Escape; sleep 0.5
[ "$(count "Unit points: ui open 9")" -gt "$menus" ] && { xdotool key Escape; sleep 0.5; }
xdotool key i
await "Unit points: body place [0-9]* drawn" 50 || fail "I opened no inventory"
sleep 0.5
# The grid's empty middle cells, where a click takes nothing up.
POINTS=""; for n in $(seq 1 20); do POINTS="$POINTS $(( 372 + (n * 23) % 200 )),$(( 292 + (n * 13) % 46 ))"; done
WHAT="twenty clicks on the open inventory"
# The walk goes to the left half, the world's part while the inventory is open.
walk_with_clicks "60,110 90,80 40,160 120,60 30,60"
say "$WHAT during a walk left it going where it went"

# ---- an item on the pointer -------------------------------------------------------------
# What the panels' clicks left on the cursor goes into the grid first.
log
if grep "Unit points: cursor " "$d/log" | tail -n 1 | grep -q holds; then
  click 560 330; await_more "Unit points: cursor empty" "$(count 'Unit points: cursor empty')" 30 || true
fi
# An item the figure wears, lifted from its place by a click: while it is
# held the window shows it where the pointer goes; a click puts it back.
set -- $(grep "Unit points: body place [0-9]* wears item" "$d/log" | tail -n 1 | awk '{ print $6, $9 }')
[ $# -eq 2 ] || fail "the figure wears nothing to lift"
place=$1; item=$2
set -- $(grep "Unit points: body place $place drawn" "$d/log" | tail -n 1 | awk '{ print $8, $9, $10, $11 }')
px=$(( ($1 + $3) / 2 )); py=$(( ($2 + $4) / 2 ))
click "$px" "$py"
await "Unit points: cursor holds item $item " 30 || fail "a click on body place $place did not lift item $item"
# Two pictures with the pointer at two points of the inventory's empty lower part.
ax=420; ay=360; bx=560; by=300
point "$ax" "$ay"; sleep 0.6; shot 03-held-a
point "$bx" "$by"; sleep 0.6; shot 04-held-b
moved_a=$(python3 "$here/ShotPixels.py" changed "$shots/03-held-a.png" "$shots/04-held-b.png" "$ax" "$ay" 10)
moved_b=$(python3 "$here/ShotPixels.py" changed "$shots/03-held-a.png" "$shots/04-held-b.png" "$bx" "$by" 10)
[ "$moved_a" -ge 40 ] && [ "$moved_b" -ge 40 ] ||
  fail "the held item is not drawn on the pointer: $moved_a pixels changed at the first point, $moved_b at the second"
worn=$(count "Unit points: body place $place wears item $item\$")
click "$px" "$py"
await_more "Unit points: body place $place wears item $item\$" "$worn" 30 ||
  await "Unit points: cursor empty" 30 || fail "a click on body place $place did not put item $item back"
say "item $item lifted and put back; the drawn item followed the pointer ($moved_a and $moved_b pixels)"
python3 "$here/SendClose.py" "$window"
ended 50 || fail "the close did not end the game within 5 s"
[ "$status" = 0 ] || fail "the close ended the game with $status"

# ---- a full-screen start without OpenGL 3.3 ----------------------------------------------
root="$d/full"
rm -f "$d/log"
out="$d/full.out"
MESA_GL_VERSION_OVERRIDE=2.1 VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" "$bin/Game" >"$out" 2>&1 &
game=$!
find_window full
await "Launcher: screen title" 200 || fail "full screen: no title"
grep -q "falling back to the full-screen software renderer" "$d/log" || fail "full screen: no fallback line"
! grep -q "Unsupported graphics mode" "$out" "$d/log" || fail "full screen: the fallback reported an error"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menus are 800 x 600 frames, drawn stretched over the window.
for try in 1 2 3 4 5; do
  find_window full
  click $(( 400 * WIDTH / 800 )) $(( 300 * HEIGHT / 600 ))
  await "Launcher: screen main-menu" 20 && break
done
await "Launcher: screen main-menu" 1 || fail "full screen: a click on the title brought no main menu"
sleep 0.8; shot 05-fullscreen-main-menu
# Exit Game: 264-536 across, 533-568 down in the frame.
ex=$(( 400 * WIDTH / 800 )); ey=$(( 550 * HEIGHT / 600 ))
lit=$(python3 "$here/ShotPixels.py" lit "$shots/05-fullscreen-main-menu.png" "$ex" "$ey" 6)
[ "$lit" -ge 20 ] || fail "full screen: nothing drawn at Exit Game's middle $ex $ey of the ${WIDTH}x$HEIGHT window"
click "$ex" "$ey"
ended 100 || fail "full screen: a click on Exit Game's drawn middle did not end the game"
[ "$status" = 0 ] || fail "full screen: Exit Game ended the game with $status"
say "a full-screen start fell back with its one line; Exit Game by a click on its picture (${WIDTH}x$HEIGHT window)"
