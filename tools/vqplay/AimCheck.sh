#!/bin/sh
# The hover in a real run: over empty floor the state shows no hover unit;
# aim lines walk the controlled unit toward the town's warp until it is on
# screen, then point at it, the state shows it hovered, and a click on it
# takes it (the interaction and the level change follow); out of town the
# stairs of that level are hovered once aimed at too. The recording renderer's
# log shows the hovered warp and stairs lit: their lit pictures in place of the
# plain ones in exactly the steps they are hovered. The run ends with the
# stairs hovered, and the client's level dump equals the server's all the same.
# usage: AimCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "AimCheck: $*" >&2; exit 1; }

"$play" "$d/data" run --seed 7 --frames 480 --script "$script" --log "$d/a.log" --trace "$d/a.tsv" \
  --state "$d/a.st" --renderer rec --draw-log "$d/a.draw" --dump-level "server:$d/sv.txt" \
  --dump-level "client:$d/cl.txt" 2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

# The first aim: the pointer on empty floor until then.
first=$(awk '$2 == "aim" { print $1; exit }' "$d/a.log")
[ -n "$first" ] || fail "no aim line in the log"
awk -v f="$first" '$1 + 0 < f + 0 && $1 + 0 > 100 && !($(NF - 1) == "-" && $NF == "-") { bad = 1 } END { exit bad }' \
  "$d/a.st" || fail "a hover over empty floor before frame $first"
awk '$1 + 0 > 100 { n++ } END { exit !(n > 0) }' "$d/a.st" || fail "no state line over empty floor"

# Toward the warp first, then onto it.
edges=$(awk '$2 == "aim" && $3 == "edge"' "$d/a.log" | wc -l)
[ "$edges" -ge 1 ] || fail "no aim at the view's edge toward the warp: $(grep ' aim ' "$d/a.log")"
on=$(awk '$2 == "aim" && $3 == "5" { print $1, $4; exit }' "$d/a.log")
[ -n "$on" ] || fail "the aim never reached the warp: $(grep ' aim ' "$d/a.log")"
set -- $on
at=$1; id=$2
awk -v f="$at" -v id="$id" '$1 + 0 >= f + 0 && $(NF - 1) == "5" && $NF == id { found = 1 } END { exit !found }' \
  "$d/a.st" || fail "no hover 5 $id after the aim at frame $at"

# The warp's highlight. The state has a line a step, so line k is step k, as
# the draw log's "frame k". The town gate's warp is the wall (10, 0, 0); its
# lit copy is (10, 0, 4), drawn at the warp's place instead of it.
last=$(awk '$1 == "frame" { n = $2 } END { print n }' "$d/a.draw")
[ "$(wc -l < "$d/a.st")" -eq "$last" ] || fail "not one state line a step ($last steps drawn)"
hovered=$(awk -v id="$id" '/ level 1 / && $(NF - 1) == "5" && $NF == id { printf "%d ", NR }' "$d/a.st")
lit=$(awk '$1 == "frame" { f = $2 } $1 == "DrawTile" && $2 == "tile:10.0.4.0" && !seen[f]++ { printf "%d ", f }' \
  "$d/a.draw")
[ -n "$lit" ] || fail "the hovered warp is never drawn lit"
[ "$lit" = "$hovered" ] || fail "the warp is drawn lit in steps $lit, hovered in $hovered"
set -- $lit
awk -v first="$1" '$1 == "frame" { f = $2 }
  $1 == "DrawTile" && $2 == "tile:10.0.0.0" && f == first - 1 { plain[$3 " " $4] = 1 }
  $1 == "DrawTile" && $2 == "tile:10.0.4.0" && f == first { at = $3 " " $4 }
  $1 == "DrawTile" && $2 == "tile:10.0.0.0" && f == first { still[$3 " " $4] = 1 }
  END { exit !(at in plain) || (at in still) }' "$d/a.draw" ||
  fail "the lit warp does not take the plain one's place in step $1"

# The click on the hovered warp interacts with it (type 5) and the unit arrives
# out of town.
awk '$2 == "c2s" && $3 == "13" && substr($4, 3, 8) == "05000000" { found = 1 } END { exit !found }' "$d/a.tsv" ||
  fail "no c2s 0x13 with the room tile"
tail -1 "$d/a.st" | grep -q ' level 21 ' || fail "not in the warp's level at the end: $(tail -1 "$d/a.st")"
stairs=$(awk '$2 == "aim" && $3 == "5" { n++; if (n == 2) { print $1, $4; exit } }' "$d/a.log")
[ -n "$stairs" ] || fail "the aim never reached the stairs: $(grep ' aim ' "$d/a.log")"
set -- $stairs
awk -v f="$1" -v id="$2" '$1 + 0 >= f + 0 && / level 21 / && $(NF - 1) == "5" && $NF == id { found = 1 } END { exit !found }' \
  "$d/a.st" || fail "no hover 5 $2 of the stairs out of town after frame $1"
# The stairs' warp is lit the same way: its lit arch (10, 0, 8) in exactly the
# steps they are hovered.
hovered=$(awk -v id="$2" '/ level 21 / && $(NF - 1) == "5" && $NF == id { printf "%d ", NR }' "$d/a.st")
lit=$(awk '$1 == "frame" { f = $2 } $1 == "DrawTile" && $2 == "tile:10.0.8.0" && !seen[f]++ { printf "%d ", f }' \
  "$d/a.draw")
[ -n "$lit" ] || fail "the hovered stairs are never drawn lit"
[ "$lit" = "$hovered" ] || fail "the stairs are drawn lit in steps $lit, hovered in $hovered"
tail -1 "$d/a.st" | grep -q " hover 5 $2\$" || fail "the run does not end with the stairs hovered: $(tail -1 "$d/a.st")"
[ -s "$d/sv.txt" ] || fail "no server level dump"
cmp -s "$d/sv.txt" "$d/cl.txt" ||
  fail "the client's level dump differs from the server's: $(diff "$d/sv.txt" "$d/cl.txt" | head -4)"
echo "AimCheck: the hover and the aim as expected"
