#!/bin/sh
# The game played once as a new user plays it, in a real window under a
# virtual X display, by real pointer moves, clicks and keys only: the title,
# Single Player, a character of the first class made and named, the town's
# NPC talked to, the gate into the maze, a fight with the attack (left) and
# the skill (right) aimed at the foes' drawn boxes (VQ_LOG_UNIT_POINTS=1),
# the drops clicked up, the inventory opened and a picked-up item worn from
# its cells by two clicks, the close; then a second start that plays the
# saved character by a click on its slot and OK. A picture of the window at each step
# goes to SHOTS. A fight in real time is not the same twice: every wait is
# bounded, every place in the game is found by its logged box, and the fight
# goes on until enough foes died and something to wear dropped; it says what
# it saw and ends non-zero at the first step that fails.
# usage: NewUserDrive.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
fail() { echo "NewUserDrive: $*" >&2; shot fail || true; exit 1; }
say() { echo "NewUserDrive: $*"; }
check=NewUserDrive
. "$here/WindowLib.sh"
root="$d/root"
shot() { [ -n "${window:-}" ] && python3 "$here/WindowShot.py" "$window" "$shots/$1.png"; }
point() { xdotool mousemove --window "$window" "$1" "$2"; }
click() { point "$1" "$2"; sleep 0.2; xdotool click "${3:-1}"; }
# Pointer moves over the box LEFT TOP RIGHT BOTTOM until one hovers unit ID
# of TYPE; prints that point. The box's middle first, then its sides and
# its foot: a foe in front of the maze's way out hovers only where the
# gate's picture does not cover it.
hover_in() {
  for spot in 2,2 2,3 2,4 3,2 3,3 3,4 4,2 4,3 4,4 5,2 5,3 5,4 6,2 6,3 6,4 \
              7,3 7,2 7,4 7,1 7,5 6,1 6,5 5,1 5,5 4,1 4,5 3,1 3,5; do
    y=$(( $2 + ($4 - $2) * ${spot%,*} / 8 ))
    x=$(( $1 + ($3 - $1) * ${spot#*,} / 6 ))
    point "$x" "$y"
    if await "Unit points: pointer $x $y " 30 &&
       grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover $6 $5\$"; then
      echo "$x $y"; return 0
    fi
  done
  return 1
}
# The last drawn box of a kind: LEFT TOP RIGHT BOTTOM ID.
npc_box() { log; grep "Unit points: monster [0-9]* class [0-9]* drawn" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12, $5 }'; }
gate_box() { log; grep "Unit points: room tile [0-9]* class 1 drawn" "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13, $6 }'; }
# The living unit of a kind (foe, item) whose last box lies nearest the
# figure, skipping the ids in $skip: ID LEFT TOP RIGHT BOTTOM. One drawn
# again after it died is back (a foe that stands up as another).
nearest() {
  log
  grep "Unit points: $1 [0-9]* " "$d/log" | awk -v skip="$skip" '
    $8 == "drawn" { l[$5] = $9; t[$5] = $10; r[$5] = $11; b[$5] = $12; delete gone[$5] }
    $6 == "dead" || $6 == "taken" { gone[$5] = 1 }
    END {
      for (i in l) {
        if ((i in gone) || index(skip, " " i " ")) continue
        cx = (l[i] + r[i]) / 2; cy = (t[i] + b[i]) / 2
        printf "%d %s %d %d %d %d\n", (cx - 320) ^ 2 + (cy - 220) ^ 2, i, l[i], t[i], r[i], b[i]
      }
    }' | sort -n | head -n 1 | cut -d' ' -f2-
}
# The level the figure is in now.
level_now() { log; grep "Unit points: controlled unit at .* in level " "$d/log" | tail -n 1 | awk '{ print $NF }'; }
# A click on the floor toward the box LEFT TOP RIGHT BOTTOM, as walk_toward
# aims it, but only where the pointer hovers nothing: by the maze's way out
# a click on the gate leaves the maze, and one on a unit is no walk. Points
# nearer the figure and beside the line come next; false when all hover
# something.
walk_clear() {
  cx=$(( ($1 + $3) / 2 )); cy=$(( $4 - 10 ))
  for part in 3 4 2; do
    for side in 0 48 -48; do
      x=$(( 320 + (cx - 320) / part + side )); y=$(( 220 + (cy - 220) / part ))
      [ $x -ge 40 ] || x=40; [ $x -le 600 ] || x=600; [ $y -ge 40 ] || y=40; [ $y -le 400 ] || y=400
      point "$x" "$y"
      await "Unit points: pointer $x $y " 30 || continue
      sleep 0.1; log
      grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover none\$" || continue
      xdotool click 1; return 0
    done
  done
  return 1
}

# ---- the launcher ------------------------------------------------------------------
VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_LOG_UNIT_POINTS=1 "$bin/Game" -w >"$d/out" 2>&1 &
game=$!
find_window
await "Launcher: screen title" 200 || fail "no title"
sleep 0.5
shot 01-title
for try in 1 2 3 4 5; do
  find_window; click 400 300
  await "Launcher: screen main-menu" 20 && break
done
await "Launcher: screen main-menu" 1 || fail "a click on the title did not bring the main menu"
sleep 0.5; shot 02-main-menu
for try in 1 2 3 4 5; do
  find_window; click 400 207
  await "Launcher: screen char-create" 20 && break
done
await "Launcher: screen char-create" 1 || fail "a click on Single Player did not bring the creation screen"
sleep 0.5; shot 03-char-create
# The first class's figure (the leftmost, 195-283 across, 157-341 down), its
# name typed, then a click on OK (bottom right).
point 239 250; sleep 0.4; xdotool click 1; sleep 0.8
xdotool type --delay 60 Hero; sleep 0.3
shot 04-class-and-name
click 690 556
await "Launcher: created Hero class 0" 50 || fail "OK made no character"
await "Unit points: pointer" 100 || fail "the town did not start"
find_window
sleep 1.5; shot 05-town
say "title, Single Player, a new character of the first class, the town"

# ---- the town's NPC ----------------------------------------------------------------
await "Unit points: monster [0-9]* class [0-9]* drawn" 50 || fail "no drawn box of the town's NPC"
for walk in 1 2 3 4 5 6 7 8 9 10 11 12; do
  set -- $(npc_box)
  inside "$1" "$2" "$3" "$4" && break
  walk_toward "$1" "$2" "$3" "$4"; sleep 1.5
done
opened=""
for try in 1 2 3 4 5; do
  set -- $(npc_box)
  hover_in "$1" "$2" "$3" "$4" "$5" 1 >/dev/null || continue
  xdotool click 1
  if await_npc_menu 0; then opened=yes; break; fi
done
[ -n "$opened" ] || fail "no click on the NPC opened its menu"
sleep 0.5; shot 06-npc-menu
# The menu's place follows the NPC: its lines are chosen by keys, Enter on
# the first (Talk) opens the topics, Enter on their first (Introduction)
# plays its speech; Escape goes back to the menu, then Down twice and Enter
# (Leave).
shown=$(count "Unit points: npc speech shown"); ended=$(count "Unit points: npc speech ended")
xdotool key Return; sleep 0.5
xdotool key Return
await_more "Unit points: npc speech shown" "$shown" 50 || fail "Enter on Talk's Introduction showed no speech"
sleep 1; shot 07-npc-speech
await_more "Unit points: npc speech ended" "$ended" 300 || fail "the speech did not end"
sleep 0.5; xdotool key Escape; sleep 0.5; shot 08-npc-menu-again
xdotool key Down; sleep 0.3; xdotool key Down; sleep 0.3; xdotool key Return
await "Unit points: npc menu closed" 50 || fail "Enter on Leave did not close the menu"
say "the NPC's menu by a click; Talk and Introduction (Enter, Enter), its speech ended; Escape; Leave (Down, Down, Enter)"

# ---- into the maze ---------------------------------------------------------------------
# Walks to the town's gate and clicks it until the figure is in level 21.
to_maze() {
  n21=$(count "Unit points: controlled unit at .* in level 21\$")
  entered=""
  for try in 1 2 3; do
    for walk in $(seq 1 14); do
      set -- $(gate_box)
      [ $# -eq 5 ] || fail "no drawn box of the gate"
      inside "$1" "$2" "$3" "$4" && break
      walk_toward "$1" "$2" "$3" "$4"; sleep 1.5
    done
    sleep 1
    set -- $(gate_box)
    hover_in "$1" "$2" "$3" "$4" "$5" 5 >/dev/null || continue
    xdotool click 1
    for w in $(seq 1 150); do [ "$(count "Unit points: controlled unit at .* in level 21\$")" -gt "$n21" ] && { entered=yes; break 2; }; sleep 0.1; done
  done
  [ -n "$entered" ] || fail "no click on the gate took the figure into the maze"
}
to_maze
sleep 1.5; shot 09-maze
say "the gate by a click: level 21"

# ---- the fight ---------------------------------------------------------------------------
# The nearest living foe: far ones get the skill's missile (right button),
# near ones the attack (left); when none comes into view the figure walks
# toward one.
wearable='Unit points: item [0-9]* class [0-9]* drawn .* code \([^g]\|g[^l]\|gl[^d]\)'
skip=" "
strikes=0; casts=0; shown_missile=""; shown_foe=""; deaths=0; idle=0; calm=0; left=0; skipped=0
for round in $(seq 1 400); do
  if [ "$(count 'Unit points: controlled unit dead')" -gt "$deaths" ]; then
    # Beaten down: Escape, as the screen says, brings the figure back in the
    # town; it goes back in through the gate.
    deaths=$((deaths + 1))
    [ $deaths -le 3 ] || fail "the figure died a fourth time after $(count 'Unit points: foe [0-9]* dead') kills"
    say "the figure died after $(count 'Unit points: foe [0-9]* dead') kills; Escape, and back into the maze"
    sleep 1; shot "10-death-$deaths"; xdotool key Escape
    await "Unit points: controlled unit alive" 100 || fail "Escape did not bring the figure back"
    sleep 1.5; to_maze; skip=" "; continue
  fi
  # Out of the maze alive (its way out stands by the arrival): back in
  # through the town's gate.
  if [ "$(level_now)" != 21 ]; then
    left=$((left + 1))
    [ "$(level_now)" = 1 ] || fail "the figure left the maze for level $(level_now)"
    [ $left -le 3 ] || fail "the figure left the maze a fourth time"
    say "the figure left the maze by its way out; back in through the town's gate"
    sleep 1; to_maze; skip=" "; continue
  fi
  set -- $(nearest foe)
  # Done once enough have died, something to wear has dropped (gold heaps
  # aside) and no foe is left in view.
  if [ "$(count 'Unit points: foe [0-9]* dead')" -ge "${KILLS:-3}" ] && [ "$(count "$wearable")" -gt 0 ] &&
     { [ $# -ne 5 ] || ! inside "$2" "$3" "$4" "$5"; }; then
    calm=$((calm + 1)); [ $calm -lt 4 ] || break; sleep 0.5; continue
  fi
  calm=0
  # A foe no point of its box hovers (one behind the maze's way out) is
  # passed over for ten rounds, so that the figure turns to the next one or
  # walks toward it, and is tried again from where the figure then stands.
  [ $((round - skipped)) -lt 10 ] || skip=" "
  if [ $# -ne 5 ]; then sleep 0.5; continue; fi
  id=$1; shift
  # Foes come to the figure: it waits a while before it walks toward one.
  if ! inside "$1" "$2" "$3" "$4"; then
    idle=$((idle + 1))
    if [ $idle -ge 6 ]; then walk_clear "$1" "$2" "$3" "$4" || true; idle=0; fi
    sleep 0.5; continue
  fi
  idle=0
  # Whichever foe the pointer hovers there is struck.
  if ! p=$(hover_in "$1" "$2" "$3" "$4" "[0-9]*" 1); then skip="$skip$id "; skipped=$round; continue; fi
  skip=" "
  [ -n "$shown_foe" ] || { shot 10-foe; shown_foe=yes; }
  cx=$(( ($1 + $3) / 2 - 320 )); cy=$(( ($2 + $4) / 2 - 220 ))
  if [ $((cx * cx + cy * cy)) -gt 6400 ]; then
    xdotool click 3; casts=$((casts + 1))
    if [ -z "$shown_missile" ]; then sleep 0.25; shot 11-missile; shown_missile=yes; fi
    sleep 0.6
  else
    xdotool click 1; strikes=$((strikes + 1)); sleep 0.7
  fi
done
kills=$(count 'Unit points: foe [0-9]* dead')
shot 12-after-fight
say "the fight: $kills foes dead, $strikes attacks, $casts missiles cast"
[ "$kills" -ge 3 ] || fail "only $kills foes died"
[ "$(count "$wearable")" -gt 0 ] || fail "the $kills foes dropped nothing but gold"

# ---- the drops -------------------------------------------------------------------------
sleep 1
skip=" "
taken=0
for round in $(seq 1 40); do
  [ "$(count 'Unit points: controlled unit dead')" -eq "$deaths" ] || fail "the figure died while it took up the drops"
  set -- $(nearest item)
  [ $# -eq 5 ] || break
  id=$1; shift
  [ $taken -gt 0 ] || shot 13-item-on-ground
  if ! inside "$1" "$2" "$3" "$4"; then walk_clear "$1" "$2" "$3" "$4" || true; sleep 0.8; continue; fi
  # Whichever item the pointer hovers there is clicked up.
  if ! p=$(hover_in "$1" "$2" "$3" "$4" "[0-9]*" 4); then skip="$skip$id "; continue; fi
  before=$(count "Unit points: item [0-9]* taken")
  xdotool click 1
  i=0
  while [ "$(count "Unit points: item [0-9]* taken")" -eq "$before" ] && [ $i -lt 40 ]; do sleep 0.1; i=$((i + 1)); done
  if [ "$(count "Unit points: item [0-9]* taken")" -gt "$before" ]; then taken=$((taken + 1)); else skip="$skip$id "; fi
done
say "the drops: $taken items clicked up"
[ $taken -ge 1 ] || fail "no item was clicked up"
shot 14-after-pickup
point 320 300

# ---- the inventory ---------------------------------------------------------------------
# With the inventory open the game logs its grid's items and its body places
# as drawn. An item clicked up from the ground is taken from its cells by a
# click at its middle and worn by a click on the gloves' place (body place
# 10, what the maze drops); one that is not worn there goes back by a click
# at the same middle, where it lands in the same cells.
xdotool key i
await "Unit points: body place 10 drawn" 50 || fail "the open inventory logged no gloves' place"
sleep 1; shot 15-inventory
say "the inventory opened by I"
# The last logged box of a grid item: LEFT TOP RIGHT BOTTOM.
cell_box() { log; grep "Unit points: grid item $1 class [0-9]* drawn" "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13 }'; }
set -- $(grep "Unit points: body place 10 drawn" "$d/log" | tail -n 1 | awk '{ print $8, $9, $10, $11 }')
gx=$(( ($1 + $3) / 2 )); gy=$(( ($2 + $4) / 2 ))
worn=""
for item in $(grep "Unit points: item [0-9]* taken" "$d/log" | awk '{ print $5 }'); do
  set -- $(cell_box "$item")
  [ $# -eq 4 ] || continue
  x=$(( ($1 + $3) / 2 )); y=$(( ($2 + $4) / 2 ))
  click "$x" "$y"
  await "Unit points: cursor holds item $item " 20 || fail "a click on item $item's cells did not take it"
  sleep 0.3; shot "16-held-$item"
  empty=$(count "Unit points: cursor empty")
  click "$gx" "$gy"
  if await "Unit points: body place 10 wears item $item\$" 20; then
    worn=$item
    # The gloves worn before come onto the cursor: they go to the cells
    # the new ones left.
    sleep 0.5
    if [ "$(count "Unit points: cursor empty")" -eq "$empty" ]; then
      click "$x" "$y"
      await_more "Unit points: cursor empty" "$empty" || fail "the gloves worn before did not go to the grid"
    fi
    break
  fi
  # Not gloves, or the place was taken: it goes back.
  click "$x" "$y"
  await_more "Unit points: cursor empty" "$empty" || fail "item $item did not go back to its cells"
done
sleep 0.5; point 200 200; sleep 0.5; shot 17-worn
[ -n "$worn" ] || fail "no item clicked up from the ground was worn on the gloves' place"
say "item $worn taken from its cells by a click and worn by a click on the gloves' place"
xdotool key i
sleep 1; shot 18-figure-worn

# ---- the close ---------------------------------------------------------------------------
python3 "$here/SendClose.py" "$window"
i=0
while kill -0 "$game" 2>/dev/null; do
  i=$((i + 1)); [ $i -le 50 ] || fail "the close did not end the game within 5 s"
  sleep 0.1
done
status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || fail "the close ended the game with $status"
say "the close ended the game"

# ---- a second start ----------------------------------------------------------------------
# The game started again plays the saved character: the title, Single Player
# (the selection, now that a character is saved), a click on the slot that
# shows the character's lines and OK. The selection's one column of slots
# lies 514-772 across, each 93 high with its base line at 153 + 93 x SLOT;
# the new-character row's slot shows its picture (a plus) at its right end.
chosen=$(count "Launcher: chosen Hero ")
titles=$(count "Launcher: screen title")
menus=$(count "Launcher: screen main-menu")
selections=$(count "Launcher: screen char-select")
VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_LOG_UNIT_POINTS=1 "$bin/Game" -w >"$d/out2" 2>&1 &
game=$!
out="$d/out2"
find_window second
await_more "Launcher: screen title" "$titles" 200 || fail "the second start showed no title"
sleep 0.5
for try in 1 2 3 4 5; do
  find_window second; click 400 300
  await_more "Launcher: screen main-menu" "$menus" && break
done
for try in 1 2 3 4 5; do
  find_window second; click 400 207
  await_more "Launcher: screen char-select" "$selections" && break
done
await_more "Launcher: screen char-select" "$selections" || fail "the second start's Single Player did not bring the selection"
sleep 1; shot 19-selection
slot=""
for s in 0 1 2 3; do
  base=$((153 + 93 * s))
  text=$(python3 "$here/ShotPixels.py" bright "$shots/19-selection.png" 514 $((base - 85)) 700 $((base - 10)) 450)
  plus=$(python3 "$here/ShotPixels.py" bright "$shots/19-selection.png" 712 $((base - 85)) 772 $((base - 10)) 450)
  if [ "$text" -ge 50 ] && [ "$plus" -lt 50 ]; then slot=$s; break; fi
done
[ -n "$slot" ] || fail "no slot of the selection shows the saved character's lines"
click 614 $((153 + 93 * slot - 46))
sleep 0.5; shot 20-slot-clicked
click 417 555
await_more "Launcher: chosen Hero " "$chosen" 100 || fail "a click on slot $slot and OK did not play Hero"
await_more "Unit points: pointer" "$(count "Unit points: pointer")" 100 || fail "the saved character's game did not start"
sleep 1; shot 21-second-town
say "the second start: slot $slot clicked, OK played $(log; grep "Launcher: chosen Hero " "$d/log" | tail -n 1 | sed 's/.*Launcher: //')"
python3 "$here/SendClose.py" "$window"
ended 50 || fail "the close did not end the second game within 5 s"
[ "$status" = 0 ] || fail "the close ended the second game with $status"
