#!/bin/sh
# The game as a player meets it in a real window, under a virtual X display:
# a click on the title and one on Single Player, a character made, clicks that walk the figure to the town's gate,
# real pointer moves over the gate's drawn picture (the box the game logs with
# VQ_LOG_UNIT_POINTS=1) that hover it, a click that takes it to level 21, then
# Escape and the close button: the program ends within 3 s and lets its lock
# go. Another: a real click on the town's NPC (its box logged the same way)
# opens its menu, Escape closes it, the close ends the program. Then: Escape,
# then SIGTERM. A third: ten seconds standing in the
# town cost at most 2 s of the process's CPU time. Last, the seller's shop: a
# real click on the seller (class 148), one on Trade, the stock shown (its
# boxes logged), an item dragged from the player's grid into the shop and
# sold with Yes, a right click on a stock item buying it, Escape closing it.
# Then a real Tab opens the automap, drawn, and Tab closes it; Enter, "hello"
# typed key by key and Enter send a chat line. Real clicks on the mini
# panel's buttons open the character panel and the quest log; the help key
# opens help and Escape closes it. With PART (shop, automap or minipanel) only that run.
# usage: RealWindowCheck.sh BINDIR [PART]
set -eu
bin="$1"; part="${2:-all}"
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "RealWindowCheck: $*" >&2; [ -f "$d/log" ] && tail -n 20 "$d/log" >&2; exit 1; }
check=RealWindowCheck
. "$here/WindowLib.sh"
# Starts the game in a root of its own and waits for its window; sets $game,
# $window and $root.
start() {
  root="$d/$1"
  rm -f "$d/log"
  out="$d/$1.out"
  VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_LOG_UNIT_POINTS=1 "$bin/Game" -w >"$d/$1.out" 2>&1 &
  game=$!
  find_window "$1"
}
# The gate's last drawn box in the window: LEFT TOP RIGHT BOTTOM (right and bottom outside).
gate_box() { log; grep "Unit points: room tile [0-9]* class 1 drawn" "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13 }'; }

# The middle of a box LEFT TOP RIGHT BOTTOM: X Y.
middle() { echo $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); }
# Real pointer moves over the last drawn box of the NPC of the class (a
# pattern) until one hovers it, then a click, until more menus than $menus
# opened: at most five tries (it may stroll, so its box is read again for
# each); $opened is set when one did.
npc_class_box() { log; grep "Unit points: monster [0-9]* class $1 drawn" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12, $5 }'; }
click_npc() {
  opened=""
  class=$1
  for try in 1 2 3 4 5; do
    # No box drawn yet: look again on the next try.
    box=$(npc_class_box "$class")
    [ -n "$box" ] || { sleep 0.5; continue; }
    set -- $box
    left=$1; top=$2; right=$3; bottom=$4; id=$5
    hit=""
    for row in 2 3 4 5; do
      y=$(( top + (bottom - top) * row / 7 ))
      for col in 2 3 4; do
        x=$(( left + (right - left) * col / 6 ))
        xdotool mousemove --window "$window" "$x" "$y"
        if await "Unit points: pointer $x $y " 30 &&
           grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover 1 $id\$"; then
          hit=yes; break 2
        fi
      done
    done
    [ -n "$hit" ] || continue
    xdotool click 1
    if await_npc_menu "$menus"; then opened=yes; break; fi
  done
}
# A real click at X Y.
click_at() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.3; xdotool click "${3:-1}"; }

if [ "$part" = all ]; then
# ---- the gate -----------------------------------------------------------------------
start gate
enter_town gate
walk_into_view gate_box "the gate"
# The figure stands: the box stays where it is.
prev=""
for i in 1 2 3 4 5 6 7 8 9 10; do
  now=$(gate_box); [ "$now" = "$prev" ] && break; prev=$now; sleep 0.5
done
set -- $(gate_box)
left=$1; top=$2; right=$3; bottom=$4
id=$(grep "Unit points: room tile [0-9]* class 1 drawn" "$d/log" | tail -n 1 | awk '{ print $6 }')
# Real pointer moves over a 5 x 7 grid of the picture's box.
points=0; hovered=0; hit=""
for row in 1 2 3 4 5 6 7; do
  y=$(( top + (bottom - top) * row / 8 ))
  for col in 1 2 3 4 5; do
    x=$(( left + (right - left) * col / 6 ))
    points=$((points + 1))
    xdotool mousemove --window "$window" "$x" "$y"
    if await "Unit points: pointer $x $y " 30; then
      if grep "Unit points: pointer $x $y " "$d/log" | tail -n 1 | grep -q "hover 5 $id\$"; then
        hovered=$((hovered + 1)); hit="$x $y"
      fi
    fi
  done
done
[ $((hovered * 2)) -ge $points ] || fail "$hovered of $points points on the gate's picture hovered it"
set -- $hit
xdotool mousemove --window "$window" "$1" "$2"
sleep 0.3
xdotool click 1
await "Unit points: controlled unit at .* in level 21\$" 150 || fail "the click on the gate did not take the figure to level 21"
xdotool key Escape
sleep 0.5
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s"
[ "$status" = 0 ] || fail "the close ended the game with $status"
flock -n "$root/state/window-Vharune_II.lock" true || fail "the window's lock is still held"
echo "RealWindowCheck: $hovered of $points points hovered the gate; level 21; closed"

# ---- the town's NPC ----------------------------------------------------------------
# The NPC's last drawn box in the window and its id: LEFT TOP RIGHT BOTTOM ID.
npc_box() { log; grep "Unit points: monster [0-9]* class [0-9]* drawn" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12, $5 }'; }
start npc
enter_town npc
await "Unit points: monster [0-9]* class [0-9]* drawn" 50 || fail "the game logged no drawn box of the town's NPC"
walk_into_view npc_box "the NPC"
# Real pointer moves over its box until one hovers it, then a click: the
# figure walks to it and its menu opens.
menus=0
click_npc '[0-9]*'
[ -n "$opened" ] || fail "no real click on the NPC's picture opened its menu: $(npc_box)"
# The menu seen, as a player sees it before a key.
sleep 0.5
xdotool key Escape
await "Unit points: npc menu closed" 30 || fail "Escape did not close the NPC's menu"
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s after the NPC's menu"
[ "$status" = 0 ] || fail "the close after the NPC's menu ended the game with $status"
echo "RealWindowCheck: a click on the NPC opened its menu; Escape closed it; closed"

# ---- Escape, then SIGTERM ----------------------------------------------------------------
start signal
enter_town signal
xdotool key Escape
sleep 0.5
kill -TERM "$game"
ended 100 || fail "SIGTERM after Escape did not end the game within 10 s"
[ "$status" = 0 ] || fail "SIGTERM after Escape ended the game with $status"

# ---- an idle town --------------------------------------------------------------------
start idle
enter_town idle
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
hz=$(getconf CLK_TCK)
python3 "$here/SendClose.py" "$window"
ended 100 || fail "the idle game did not close"
spent=$(( (after - before) * 1000 / hz ))
[ "$spent" -le 2000 ] || fail "ten idle seconds in the town took $spent ms of CPU time"
echo "RealWindowCheck: Escape then SIGTERM ends the game; an idle town took $spent ms of CPU in 10 s"
fi

# ---- the automap ---------------------------------------------------------------------
# A real Tab opens the automap and it is drawn; Tab again closes it. Then
# the chat line takes a line typed key by key.
if [ "$part" = all ] || [ "$part" = automap ]; then
start automap
enter_town automap
xdotool key Tab
await "Unit points: ui open 10\$" 50 || fail "a real Tab did not open the automap"
await "Unit points: automap drawn [1-9][0-9]* cells" 50 || fail "the open automap drew no cells"
drawn=$(log; grep "Unit points: automap drawn " "$d/log" | tail -n 1 | sed 's/.*automap drawn \([0-9]*\) cells.*/\1/')
xdotool key Tab
await "Unit points: ui closed 10\$" 50 || fail "a real Tab did not close the automap"
# Enter, "hello" typed key by key and Enter send the line.
xdotool key Return
await "Unit points: ui open 5\$" 50 || fail "a real Enter did not open the chat line"
sleep 0.3
xdotool type --delay 80 hello
sleep 0.3
xdotool key Return
await 'Unit points: chat sent "hello"' 50 || fail "the typed line was not sent"
await "Unit points: ui closed 5\$" 50 || fail "Enter did not close the chat line"
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s after the automap"
[ "$status" = 0 ] || fail "the close after the automap ended the game with $status"
echo "RealWindowCheck: Tab opened the automap ($drawn cells drawn); Tab closed it; Enter, hello and Enter sent the line; closed"
[ "$part" = automap ] && exit 0
fi

# ---- the mini panel and help ---------------------------------------------------------
# Real clicks on the mini panel's character and quest log buttons (their
# boxes logged) open those panels, the clear-screen key closing each; the
# help key (H) opens the help screen and Escape closes it.
if [ "$part" = all ] || [ "$part" = minipanel ]; then
start minipanel
enter_town minipanel
# A strip logged before its first layout lies above the screen: not taken.
strip_box() { log; grep "Unit points: mini panel button $1 drawn [0-9]* [0-9]" "$d/log" | tail -n 1 | awk '{ print $9, $10, $11, $12 }'; }
await "Unit points: mini panel button 6 drawn [0-9]* [0-9]" 50 || fail "the game logged no mini panel buttons"
for pair in "0 2" "6 15"; do
  set -- $pair
  button=$1; state=$2
  set -- $(strip_box "$button")
  [ $# -eq 4 ] || fail "no box of mini panel button $button"
  click_at $(middle "$@")
  await "Unit points: ui open $state\$" 50 || fail "a click on mini panel button $button did not open state $state"
  xdotool key space
  await "Unit points: ui closed $state\$" 50 || fail "the clear-screen key did not close state $state"
  sleep 0.3
done
xdotool key h
await "Unit points: ui open 33\$" 50 || fail "the help key (H) did not open the help screen"
sleep 0.3
xdotool key Escape
await "Unit points: ui closed 33\$" 50 || fail "Escape did not close the help screen"
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s after the mini panel"
[ "$status" = 0 ] || fail "the close after the mini panel ended the game with $status"
echo "RealWindowCheck: clicks on the mini panel opened the character panel and the quest log; the help key opened help, Escape closed it; closed"
[ "$part" = minipanel ] && exit 0
fi

# ---- the seller's shop ---------------------------------------------------------------
start shop
enter_town shop
await "Unit points: monster [0-9]* class 148 drawn" 50 || fail "the game logged no drawn box of the seller"
walk_into_view "npc_class_box 148" "the seller"
menus=0
click_npc 148
[ -n "$opened" ] || fail "no real click on the seller's picture opened its menu: $(npc_class_box 148)"
# Trade's line in the menu.
line_box() { log; grep "Unit points: dialog line [0-9]* drawn .* $1\$" "$d/log" | tail -n 1 | awk '{ print $8, $9, $10, $11 }'; }
sleep 0.5
set -- $(line_box Trade)
[ $# -eq 4 ] || fail "the menu logged no Trade line"
click_at $(middle "$@")
await "Unit points: shop open" 50 || fail "a click on Trade opened no shop"
await "Unit points: shop item [0-9]* class [0-9]* drawn" 50 || fail "the shop showed no stock"
stock=$(count "Unit points: shop item ")
# The sell button, then an item of the player's grid, sold with Yes.
button_box() { log; grep "Unit points: shop button $1 drawn" "$d/log" | tail -n 1 | awk '{ print $8, $9, $10, $11 }'; }
set -- $(button_box 1)
[ $# -eq 4 ] || fail "the shop logged no sell button"
click_at $(middle "$@")
set -- $(log; grep "Unit points: grid item " "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13, $6 }')
[ $# -eq 5 ] || fail "the player's grid showed no item beside the shop"
sold=$5
golds=$(count "Unit points: gold ")
click_at $(middle "$1" "$2" "$3" "$4")
await "Unit points: dialog line [0-9]* drawn .* Yes\$" 30 || fail "a click on item $sold in sell mode asked nothing"
sleep 0.3
click_at $(middle $(line_box Yes))
await_more "Unit points: gold " "$golds" 50 || fail "the sale paid no gold"
paid=$(log; grep "Unit points: gold " "$d/log" | tail -n 1 | awk '{ print $5 }')
[ "$paid" -gt 0 ] || fail "the sale left gold $paid"
# The sell button again: browsing.
click_at $(middle $(button_box 1))
# A right click on a stock item the sale pays for: the cheapest is the potion
# (its class is its row in the kit's item tables).
excel="$here/../../data/excel"
. "$here/../../tools/vqplay/ItemRows.sh"
potion=$(class hp1)
set -- $(log; grep "Unit points: shop item [0-9]* class $potion drawn" "$d/log" | tail -n 1 | awk '{ print $10, $11, $12, $13 }')
[ $# -eq 4 ] || fail "the shop's shown tab holds no potion"
sleep 0.6
golds=$(count "Unit points: gold ")
click_at $(middle "$@") 3
await_more "Unit points: gold " "$golds" 50 || fail "a right click on the potion bought nothing"
left=$(log; grep "Unit points: gold " "$d/log" | tail -n 1 | awk '{ print $5 }')
[ "$left" -lt "$paid" ] || fail "the purchase left gold $left of $paid"
xdotool key Escape
await "Unit points: shop closed" 30 || fail "Escape did not close the shop"
python3 "$here/SendClose.py" "$window"
ended 30 || fail "the close did not end the game within 3 s after the shop"
[ "$status" = 0 ] || fail "the close after the shop ended the game with $status"
echo "RealWindowCheck: a click on the seller and on Trade showed $stock stock boxes; item $sold sold for $paid gold; a right click bought a potion, leaving $left; Escape closed the shop"
