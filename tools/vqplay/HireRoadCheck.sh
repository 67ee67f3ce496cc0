#!/bin/sh
# The hire road in a real run: a saved level-9 Amazon with gold and a bow
# clicks the act's mercenary seller, Hire and the first name of its list
# (a frame shows the list), hires it, hands it
# the bow and walks through the warp into the maze, the mercenary following
# her there and killing the husks there. The offers (0x4E), the hire's answer
# (0x2A result 5) and the mercenary's details (0x81) reach her client, so
# does the mercenary's event that it wears the bow, a kill is its, the
# traces agree, and the frame's step lists the mercenary in the maze by her.
# Her client shows the bow on the mercenary; a second run of her save starts
# with the mercenary, its bow again on her client.
# usage: HireRoadCheck.sh VQPLAY VQDATA VQSRV SCRIPTS
set -eu
play="$1"; vqdata="$2"; vqsrv="$3"; s="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "HireRoadCheck: $*" >&2; exit 1; }

mkdir -p "$VHARUNE2_ROOT/data/save"
save="$VHARUNE2_ROOT/data/save/Hirer.vqs"
"$vqsrv" "$d/k" char new --class 0 --name Hirer --gold 5000 --items bow --expansion --out "$save" >/dev/null ||
  fail "no character with gold was made"
cd "$d"
"$play" "$d/k" run --seed 7 --name Hirer --frames ${HIRE_FRAMES:-1400} --script "$s/hire.txt" \
  --requests "$s/hire.req" --server-script "$s/hire.srv" --trace t --server-trace u --log l --units n \
  --items i --png-at ${HIRE_LIST_AT:-170}:hire.png --png-at ${HIRE_PNG_AT:-1300}:merc.png 2>err || fail "the run did not exit 0: $(tail -3 err)"

grep -q ' s2c 4e ' t || fail "no offered name reached the client"
# Her clicks opened the list and chose its first row: the request (0x36)
# names the first candidate of the last list the server sent before it.
grep -q ' hire offer 0 271 ' l || fail "the hire list never opened: $(grep -E 'npc state|hire' l | head -5)"
[ -s hire.png ] || fail "no frame of the hire list was written"
awk '$2 == "s2c" && $3 == "4f" { first = "" }
  $2 == "s2c" && $3 == "4e" && first == "" { first = substr($4, 3, 4) }
  $2 == "c2s" && $3 == "36" { asked = substr($4, 11, 4); exit }
  END { exit !(asked != "" && asked == first) }' t ||
  fail "the click asked for no first candidate: $(grep -E ' (c2s 36|s2c 4f|s2c 4e) ' t | head -8)"
# 0x2A: kind 0, result 5, four zero bytes, then the mercenary's id.
merc=$(awk '$2 == "s2c" && $3 == "2a" && substr($4, 5, 2) == "05" {
  h = substr($4, 15, 8); v = 0
  for (k = 7; k >= 1; k -= 2) v = v * 256 + index("0123456789abcdef", substr(h, k, 1)) * 16 - 16 + index("0123456789abcdef", substr(h, k + 1, 1)) - 1
  print v; exit }' t)
[ -n "$merc" ] || fail "no hire was answered 5: $(grep ' s2c 2a ' t | head -3; grep request l)"
grep -q ' s2c 81 ' t || fail "the mercenary's details (0x81) never reached the client"
# The bow worn: the mercenary's event 87 (0x2C: unit type 1, its id, 0x57)
# reaches her client, and the bow has left her items.
hex=$(printf '%02x%02x%02x%02x' $((merc & 255)) $((merc >> 8 & 255)) $((merc >> 16 & 255)) $((merc >> 24)))
awk -v h="01${hex}57" '$2 == "s2c" && $3 == "2c" && substr($4, 3, 12) == h { f = 1 } END { exit !f }' t ||
  fail "the mercenary never wore the bow: $(grep ' s2c 2c ' t | head -3)"
! "$vqsrv" "$d/k" char items "$save" | grep -q '^item bow ' || fail "the bow stayed with her"
grep -q " kill .* by 1:$merc " l || fail "no kill is the mercenary's: $(grep ' kill ' l | head -3)"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
[ -s merc.png ] || fail "no frame was written"
# She stands in the maze from then on; at the frame's step her client lists
# the mercenary there, in sight of her.
grep -q ' level enter 21$' l || fail "she never reached the maze: $(grep 'level enter' l)"
at=${HIRE_PNG_AT:-1300}
awk -v at="$at" -v id="$merc" '$1 == at && $2 == "monster" && $3 == id { f = 1 } END { exit !f }' n ||
  fail "the mercenary is not in sight at step $at"

# Her client holds the bow on the mercenary's right arm.
bow=$(awk -v o="1:$merc" '$2 == "item" && $15 == 4 && $17 == o { print $5; exit }' i)
[ -n "$bow" ] || fail "her client never shows the bow on the mercenary: $(grep " owner 1:$merc " i | tail -2)"

# The next game: the saved mercenary is back from its start, wearing the bow.
"$play" "$d/k" run --seed 7 --name Hirer --frames 150 --units m --items i2 --trace t2 --log l2 2>err2 ||
  fail "the second run did not exit 0: $(tail -3 err2)"
grep -q ' s2c 81 ' t2 || fail "the second run's client hears of no mercenary"
merc2=$(awk '$2 == "monster" && $5 == 271 { print $3; exit }' m)
[ -n "$merc2" ] || fail "the second run lists no mercenary"
awk -v o="1:$merc2" -v c="$bow" '$2 == "item" && $5 == c && $15 == 4 && $17 == o { f = 1 } END { exit !f }' i2 ||
  fail "the second run's mercenary wears no bow on her client: $(grep ' item ' i2 | tail -3)"
echo "HireRoadCheck: mercenary $merc hired, wore her bow, followed her into the maze, killed there and came back with it"
