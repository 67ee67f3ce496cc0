#!/bin/sh
# The town's objects in a real run (the server script puts them beside the
# Amazon, the input script clicks each where it is drawn): the chest takes
# her 0x13, goes to mode 1 and drops items, and its trap sends a monster of
# class 326 about 35 frames later; the shrine and the well take her 0x13, the
# shrine answers with mode 1; the door opens (mode 2) and her way east
# crosses its square; the waypoint is lit (mode 1) by the first touch and
# opens its menu (0x63) on the second; a click on the menu's maze entry goes
# out as 0x49 naming that waypoint and takes her into the maze (level 21);
# there the portal shrine opens a town portal, which takes her to the town,
# and its other end back to the maze; both sides' traces agree.
# usage: ObjectsRoadCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); spawn=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "ObjectsRoadCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --frames 950 --script "$script" --server-script "$spawn" \
  --trace t --server-trace u --units n --log l --state s --png-at 100:chest.png --png-at 420:well.png 2>err ||
  fail "the run did not exit 0: $(tail -3 err)"

# The object ids the server script's lines answered, by class and offsets.
id() {
  n=$(awk -v c="$1" -v x="$2" -v y="$3" '$2 == "server" && $3 == "object" && $4 == c && $5 == x && ($6 == y || $6 == y ":") { print $NF; exit }' l)
  [ -n "$n" ] || fail "no object of class $1 made at $2 $3: $(grep server l)"
  printf '%02x000000' "$n"
}
chest=$(id 341 6 0); shrine=$(id 5 8 8); well=$(id 6 12 4); door=$(id 2 10 0); waypoint=$(id 340 14 0)
portalShrine=$(id 5 3 3)
# c2s 0x13: type at bytes 1-4, id at 5-8; s2c 0x0E: id at bytes 2-5, mode at byte 8.
clicked() { grep -q " c2s 13 1302000000$1\$" t || fail "no 0x13 on the $2 ($1)"; }
moded() {
  awk -v id="$1" -v m="$2" '$2 == "s2c" && $3 == "0e" && substr($4, 5, 8) == id && substr($4, 17, 2) == m { f = 1 }
    END { exit !f }' t || fail "no 0x0E of mode $2 on the $3"
}
clicked "$chest" chest; moded "$chest" 01 chest
clicked "$shrine" shrine; moded "$shrine" 01 shrine
clicked "$well" well
clicked "$door" door; moded "$door" 02 door
# The door's square from its 0x51 (x at bytes 8-9, y at 10-11): a step of
# hers stands on it after it opened.
square=$(awk -v id="$door" '$2 == "s2c" && $3 == "51" && substr($4, 5, 8) == id { print substr($4, 17, 8); exit }' t)
dx=$((0x$(echo "$square" | cut -c3-4)$(echo "$square" | cut -c1-2)))
dy=$((0x$(echo "$square" | cut -c7-8)$(echo "$square" | cut -c5-6)))
awk -v x="$dx" -v y="$dy" '$5 == x && $7 == y && $9 == 1 { f = 1 } END { exit !f }' s ||
  fail "she never stood in the doorway at $dx $dy"
clicked "$waypoint" waypoint; moded "$waypoint" 01 waypoint
grep -q " s2c 63 63$waypoint" t || fail "no waypoint menu (0x63) for $waypoint"
grep -q " c2s 49 49${waypoint}1500" t || fail "no 0x49 to level 21 from $waypoint: $(grep waypoint l)"
grep -q ' waypoint travel 21$' l || fail "the panel asked for no travel to level 21: $(grep waypoint l)"
# The maze, then the town through the portal and the maze again through its
# other end.
levels=$(awk '$2 == "level" && $3 == "enter" { printf "%s ", $4 }' l)
[ "$levels" = "1 21 1 21 " ] || fail "the levels entered were $levels, not 1 21 1 21"
clicked "$portalShrine" "portal shrine"
portals=$(awk '$2 == "object" && $5 == 59 && !seen[$3]++ { printf "%02x000000 ", $3 }' n)
[ "$(echo $portals | wc -w)" -eq 2 ] || fail "the shrine's portal and its other end are not both known: $portals"
for p in $portals; do clicked "$p" portal; done

# The chest's step of mode 1, the items that came to lie on the ground after
# it, and the trap monster's first step.
cid=$((0x$(echo "$chest" | cut -c1-2)))
opened=$(awk -v id="$cid" '$2 == "object" && $3 == id && $7 == 1 { print $1; exit }' n)
[ -n "$opened" ] || fail "the chest never stood in mode 1"
items=$(awk -v s="$opened" '$2 == "item" && $1 > s && $7 == 3 && !seen[$3]++ { n++ } END { print n + 0 }' n)
[ "$items" -ge 1 ] || fail "nothing dropped from the chest"
monster=$(awk '$2 == "monster" && $5 == 326 { print $1; exit }' n)
[ -n "$monster" ] || fail "no trap monster of class 326"
late=$((monster - opened))
[ "$late" -ge 33 ] && [ "$late" -le 37 ] || fail "the trap monster came $late steps after the chest opened"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "ObjectsRoadCheck: chest open at step $opened, $items items, trap monster at step $monster; door $door open, levels $levels; $("$play" compare t u)"
