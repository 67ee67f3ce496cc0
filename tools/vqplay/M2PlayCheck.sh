#!/bin/sh
# The second milestone's single-player play by its script: the seller's menu
# and speech, the warp into the maze, kills by the attack and by the skill's
# bolt, the drop clicked up, the inventory with the item and its popup, a
# skill point spent in the tree, the close. The log names each in order; the
# client's and the server's traces agree; two runs write the same bytes; a
# second seed makes another maze and another fight. The frames a player sees
# are found in a recording run's draw log and saved from the windowed
# renderer as PNGs.
# usage: M2PlayCheck.sh VQPLAY VQDATA SCRIPT [PNG-FOLDER]
set -eu
play="$1"; vqdata="$2"; script="$3"; keep="${4:-}"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "M2PlayCheck: $*" >&2; exit 1; }
frames=6000

# The run's milestones in the log, in order.
milestones() {
  awk '
    $2 == "npc" && $3 == "state" && $4 == 1 && step == 0 { step = 1; next }
    $2 == "speech" && $3 == "end" && step == 1 { step = 2; next }
    $2 == "level" && $3 == "enter" && $4 == 21 && step == 2 { step = 3; next }
    $2 == "kill" && step >= 3 && step <= 4 && $7 == "0:1" { kills++; if ($8 == "attack") attack++; if ($8 == "missile") bolt++
      if (kills >= 3 && attack && bolt) step = 4; next }
    $2 == "pickup" && $3 == "item" && step == 4 { item = 1 }
    $2 == "pickup" && $3 == "gold" && step == 4 { gold = 1 }
    item && gold && step == 4 { step = 5 }
    $2 == "inventory" && $3 == "open" && step == 5 { step = 6; next }
    $2 == "inventory" && $3 == "item" && step == 6 { cell[$4] = 1; next }
    $2 == "popup" && $3 == "item" && step == 6 && ($4 in cell) { step = 7; next }
    $2 == "skill" && $3 == "point" && step == 7 { step = 8; next }
    $2 == "exit" && $3 == "mode" && $4 == 0 && step == 8 { step = 9; next }
    $2 == "sync_mismatch=0" && step == 9 { step = 10; next }
    END { print step + 0, kills + 0, attack + 0, bolt + 0 }' "$1"
}
run() {
  out="$1"; seed="$2"; shift 2
  mkdir -p "$d/$out"
  VHARUNE2_ROOT="$d/$out/root" "$play" "$d/k" run --seed "$seed" --name Hero --class 0 --script "$script" \
    --frames $frames --log "$d/$out/m.log" --trace "$d/$out/c.tsv" --server-trace "$d/$out/s.tsv" \
    --state "$d/$out/m.txt" --check-sync "$@" 2>"$d/$out/err" || fail "run $out exited $?: $(tail -3 "$d/$out/err")"
  set -- $(milestones "$d/$out/m.log")
  [ "$1" = 10 ] || fail "run $out: the log stopped at milestone $1 of 10 (kills $2, by the attack $3, by the bolt $4)"
}

# The recording run: the steps of the frames a player sees. A second one
# draws the same: every frame alike, figures' directions and shadows too.
run rec 4242 --renderer rec --draw-log "$d/rec/d.txt"
# The second recording run and the other seed's run are the long checks' (VQ_LONG=1).
long=${VQ_LONG:-}
if [ "$long" = 1 ]; then
  run rec2 4242 --renderer rec --draw-log "$d/rec2/d.txt"
  cmp -s "$d/rec/d.txt" "$d/rec2/d.txt" || fail "two recording runs drew another frame: $(diff "$d/rec/d.txt" "$d/rec2/d.txt" | head -3)"
  rm -f "$d/rec2/d.txt"
fi
cellx=$(awk '$2 == "popup" { id = $4 } $2 == "inventory" && $3 == "item" { x[$4] = $8; y[$4] = $9 }
  END { print x[id], y[id] }' "$d/rec/m.log")
set -- $cellx
[ $# = 2 ] || fail "no cell for the popup's item"
cx=$1; cy=$2
steps=$(awk -v cx="$cx" -v cy="$cy" '
  function near(a, b) { return a - b <= 16 && b - a <= 16 }
  function inside(x, y) { return x >= 80 && x < 560 && y >= 60 && y < 400 }
  function close_frame() {
    if (!town && panel == 3 && floors && !menu) town = f
    if (!npc && talk && leave) npc = f
    # A unit well inside the view with a picture drawn at its point.
    for (i = 1; i <= nu; i++) for (j = 1; j <= ni; j++) if (inside(ux[i], uy[i]) && near(ux[i], ix[j]) && near(uy[i], iy[j])) {
      if (ut[i] == 1 && uc[i] >= 690 && uc[i] <= 692 && !monster) monster = f
      if (ut[i] == 3 && !missile) missile = f
      if (ut[i] == 4 && um[i] == 3 && !ground) ground = f
    }
    if (inv && !held && cellImage) held = f
    if (inv && !lines && popup >= 2) lines = f
    if (!tree && treeBack) tree = f
    split("", seen)
    panel = floors = menu = talk = leave = nu = ni = inv = cellImage = popup = treeBack = 0
  }
  $1 == "frame" { if (f != "") close_frame(); f = $2; next }
  # The control panel: its strips, both orbs and the belt slot numbers.
  $1 == "ui" && $2 == "Panel\\CtrlPnl7" { if (!seen["panel"]++) panel++ }
  $1 == "DrawImageRows" && index($2, "UI\\Panel\\Hlthmana#") { if (!seen["orbs"]++) panel++ }
  $1 == "text" && $3 == 468 && $5 == "\"4\"" { if (!seen["belt"]++) panel++ }
  $1 == "DrawFloorBlock" { floors = 1 }
  $1 == "text" && $5 == "\"Talk\"" { talk = 1; menu = 1 }
  $1 == "text" && $5 == "\"Leave\"" { leave = 1 }
  $1 == "ui" && $2 == "Panel\\InvChar" { inv = 1 }
  $1 == "ui" && $2 == "Spells\\skltree_a_back" { treeBack = 1 }
  $1 == "DrawImage" && $2 == "ptr" { ni++; ix[ni] = $3; iy[ni] = $4
    # The grid item drawn from its cell: the left edge, its rows below the top.
    if ($3 == 336 + 29 * cx && $4 > 257 + 29 * cy && $4 <= 257 + 29 * (cy + 4)) cellImage = 1 }
  $1 == "text" && $3 < 257 + 29 * cy && $3 > 257 + 29 * cy - 120 && $2 > 336 + 29 * cx - 60 && $2 < 336 + 29 * cx + 120 { popup++ }
  $1 == "unit" { nu++; ut[nu] = $2; uc[nu] = $5; um[nu] = $7; ux[nu] = $9; uy[nu] = $10 }
  END { close_frame(); print town + 0, npc + 0, monster + 0, missile + 0, ground + 0, held + 0, lines + 0, tree + 0 }' "$d/rec/d.txt")
set -- $steps
for name in town npc monster missile ground inventory popup tree; do
  [ "$1" != 0 ] || fail "no frame of the $name in the draw log"
  eval "step_$name=$1"
  shift
done

# The windowed runs: twice the same bytes, the frames as PNGs.
pngs="--png-at $step_town:$d/@/town.png --png-at $step_npc:$d/@/npc.png --png-at $step_monster:$d/@/monster.png
  --png-at $step_missile:$d/@/missile.png --png-at $step_ground:$d/@/ground.png
  --png-at $step_inventory:$d/@/inventory.png --png-at $step_popup:$d/@/popup.png --png-at $step_tree:$d/@/tree.png"
run a 4242 $(echo "$pngs" | sed "s|@|a|g")
run b 4242 $(echo "$pngs" | sed "s|@|b|g")
for f in m.log c.tsv s.tsv m.txt town.png npc.png monster.png missile.png ground.png inventory.png popup.png tree.png; do
  [ -s "$d/a/$f" ] || fail "run a wrote no $f"
  cmp -s "$d/a/$f" "$d/b/$f" || fail "two runs wrote another $f"
done
"$play" compare "$d/a/c.tsv" "$d/a/s.tsv" >"$d/cmp" || fail "the traces differ: $(cat "$d/cmp")"

# Another seed: another maze, another fight.
if [ "$long" = 1 ]; then
  run other 4243
  seed() { awk '$9 == 21 { print $13; exit }' "$1"; }
  [ "$(seed "$d/a/m.txt")" != "$(seed "$d/other/m.txt")" ] || fail "seed 4243 made the same maze"
  grep ' kill ' "$d/a/m.log" | cut -d' ' -f2- >"$d/a.kills"
  grep ' kill ' "$d/other/m.log" | cut -d' ' -f2- >"$d/o.kills"
  ! cmp -s "$d/a.kills" "$d/o.kills" || fail "seed 4243 fought the same fight"
fi

if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$d"/a/*.png "$keep/"; fi
echo "M2PlayCheck: ok, steps town $step_town npc $step_npc monster $step_monster missile $step_missile" \
  "ground $step_ground inventory $step_inventory popup $step_popup tree $step_tree"
