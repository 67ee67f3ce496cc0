#!/bin/sh
# Leaving a room and coming back in a real run: the Amazon kills the husk
# spawned beside her in the maze, a helm is dropped there, she walks away
# until the server lets the room holding both go (its log's "released room"
# line) and her client forgets them, then walks back: the client is shown the
# same husk (id, class, square, still dead) and the same helm (id, class,
# square) again, and the client's and the server's traces agree.
# usage: LeaveRoomCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); spawn=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "LeaveRoomCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --frames 2000 --script "$script" --server-script "$spawn" --trace t --server-trace u \
  --units n --items i --log l 2>err || fail "the run did not exit 0: $(tail -3 err)"

husk=$(awk '$2 == "server" && $3 == "spawn" { print $NF; exit }' l)
[ -n "$husk" ] || fail "no husk was spawned: $(grep server l)"
grep -q " kill 1:$husk " l || fail "husk $husk was not killed: $(grep kill l)"
helm=$(awk '$2 == "ground" { print $4; exit }' l)
[ -n "$helm" ] || fail "no helm was dropped"

# What the client was shown of a unit, frame by frame, as "FRAME rest of the
# line" without the frame-counted fields (animation frame, direction).
shown() {
  awk -v t="$1" -v id="$2" '$2 == t && $3 == id {
    line = $2 " " $3 " " $4 " " $5 " " $6 " " $7 " " $8 " " $9 " " $10 " " $11
    if (t == "monster") line = line " life " $17
    print $1, line }' n
}
shown monster "$husk" >husk
shown item "$helm" >helm
# The last sight before the gap, and the first after it.
gap() { awk 'NR > 1 && $1 != p + 1 { print before; print $0; found = 1; exit } { p = $1; sub(/^[0-9]+ /, ""); before = $0 }
  END { exit !found }' "$1"; }
gap husk >husk.gap || fail "the client never lost sight of husk $husk and saw it again"
gap helm >helm.gap || fail "the client never lost sight of helm $helm and saw it again"

# The room that let them go: a level-21 room whose 40 squares hold the husk.
set -- $(sed -n 1p husk.gap)
hx=$8; hy=${10}
awk -v x="$hx" -v y="$hy" '/released room/ && $NF == 21 {
    rx = $(NF - 4); ry = $(NF - 3); if (x >= rx && x < rx + 40 && y >= ry && y < ry + 40) found = 1 }
  END { exit !found }' root/state/GameLogs/*.txt ||
  fail "no released room holds $hx $hy: $(grep 'released room' root/state/GameLogs/*.txt)"

# Seen again as it was left: a dead husk of the same class on the same square,
# the helm of the same class where it lay.
sed -n 1p husk.gap | grep -q 'mode 12 .* life 0$' || fail "husk $husk was not dead: $(sed -n 1p husk.gap)"
h1=$(sed -n 1p husk.gap); h2=$(sed -n 2p husk.gap | sed 's/^[0-9]* //')
[ "$h1" = "$h2" ] || fail "husk $husk came back changed: \"$h1\" then \"$h2\""
i1=$(sed -n 1p helm.gap); i2=$(sed -n 2p helm.gap | sed 's/^[0-9]* //')
[ "$i1" = "$i2" ] || fail "helm $helm came back changed: \"$i1\" then \"$i2\""
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "LeaveRoomCheck: husk $husk and helm $helm back as they were: $h2; $i2"
