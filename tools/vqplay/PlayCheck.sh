#!/bin/sh
# The probe's runs: the session's state path and first and last messages, the
# act, the controlled unit and the start, the game's end on the server's
# answer to the close (also to one during the load), two equal runs, another
# seed, the delayed in-process mode, a refused in-process start, an option
# that names no interface, and a refused act of the game program.
# usage: PlayCheck.sh VQPLAY VQDATA GAME
set -eu
play="$1"; vqdata="$2"; game="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "PlayCheck: $*" >&2; exit 1; }
# A little-endian field of a hex message: byte offset, width in bytes.
field() { hex="$1"; at=$(( $2 * 2 + 1 )); v=""; i=0
  while [ "$i" -lt "$3" ]; do v="$(echo "$hex" | cut -c$((at + 2 * i))-$((at + 2 * i + 1)))$v"; i=$((i + 1)); done
  printf '%d' "0x$v"; }

"$play" "$d/data" run --seed 7 --name Hero --frames 200 --log "$d/s.log" --trace "$d/t.tsv" --state "$d/st.txt" \
  2>"$d/err" || fail "the run did not exit 0: $(grep -m1 -i 'halt\|error' "$d/err" || true)"
states=$(awk '$2 == "state" { printf "%s ", $3 }' "$d/s.log")
[ "$states" = "3 5 2 6 4 1 " ] || fail "states $states"
grep -q '^0 server started mode 1$' "$d/s.log" || fail "no server started mode 1"
grep -q ' exit mode 0$' "$d/s.log" || fail "no exit mode 0"
! grep -q 'no end after the close' "$d/s.log" || fail "the game did not end after the close"
first=$(awk '$2 == "c2s" { print $4; exit }' "$d/t.tsv")
[ "${#first}" -eq 92 ] || fail "the first c2s message is not 46 bytes"
case "$first" in 67*) ;; *) fail "the first c2s message is not 0x67" ;; esac
kind=$(echo "$first" | cut -c35-36); hero=$(echo "$first" | cut -c43-50)
difficulty=$(echo "$first" | cut -c41-42); flags=$(echo "$first" | cut -c79-86)
[ "$kind" = 03 ] && [ "$hero" = 4865726f ] && [ "$difficulty" = 00 ] && [ "$flags" = 04001000 ] ||
  fail "0x67 fields: kind $kind name $hero difficulty $difficulty flags $flags"
last=$(awk '$2 == "c2s" { m = $3 " " $4 } END { print m }' "$d/t.tsv")
[ "$last" = "69 69" ] || fail "the last c2s message is $last"

# The act, the controlled unit and the start.
act=$(awk '$2 == "s2c" && $3 == "03" { print $4; exit }' "$d/t.tsv")
[ -n "$act" ] || fail "no s2c 0x03"
seed=$(printf '0x%x' "$(field "$act" 2 4)")
grep -q " recv 0x03 act 0 seed $seed\$" "$d/s.log" || fail "no recv 0x03 act 0 seed $seed"
appear=$(awk '$2 == "s2c" && $3 == "59" { print $4; exit }' "$d/t.tsv")
[ -n "$appear" ] || fail "no s2c 0x59"
id=$(field "$appear" 1 4); x=$(field "$appear" 22 2); y=$(field "$appear" 24 2)
grep -q " control $id\$" "$d/s.log" || fail "no control $id"
started=$(awk '$2 == "started" { print $1; exit }' "$d/s.log")
[ -n "$started" ] || fail "not started"
after=$(awk -v s="$started" '$1 > s' "$d/st.txt")
[ -n "$after" ] || fail "no state line after the start"
echo "$after" | awk -v seed="$seed" '$9 != 1 || $11 != 0 || $13 != seed || $15 < 1 { bad = 1 } END { exit bad }' ||
  fail "a state line after the start is not level 1, act 0, seed $seed, rooms >= 1"
echo "$after" | awk '$16 != "skill" || $18 != "skillflags" || $20 != "hover" { bad = 1 } END { exit bad }' ||
  fail "a state line without its skill, skill flags and hover fields"
# A new character gets its key file at once; the next run reads it and writes it back alike.
key="$VHARUNE2_ROOT/data/save/Hero.key"
[ "$(wc -c < "$key")" -eq 1142 ] || fail "no key file of 1142 bytes at $key"
cp "$key" "$d/first.key"
firstAfter=$(echo "$after" | head -1)
echo "$firstAfter" | awk -v x="$x" -v y="$y" '$5 != x || $7 != y { exit 1 }' ||
  fail "the controlled unit does not stand on ($x, $y) of its 0x59: $firstAfter"

# A second new character (a root of its own) runs alike. The saved one
# loads with its worn items behind the others, as the save keeps them, so
# its items come in another order.
VHARUNE2_ROOT="$d/root2" "$play" "$d/data" run --seed 7 --name Hero --frames 200 --log "$d/n2.log" \
  --trace "$d/n2.tsv" --state "$d/nst2.txt" 2>/dev/null
cmp -s "$d/s.log" "$d/n2.log" && cmp -s "$d/t.tsv" "$d/n2.tsv" && cmp -s "$d/st.txt" "$d/nst2.txt" ||
  fail "two runs differ"
"$play" "$d/data" run --seed 7 --name Hero --frames 200 --log "$d/s2.log" --trace "$d/t2.tsv" --state "$d/st2.txt" \
  2>/dev/null
cmp -s "$d/first.key" "$key" || fail "the second run changed the key file"
"$play" "$d/data" run --seed 8 --name Hero --frames 200 --trace "$d/t8.tsv" 2>/dev/null
act8=$(awk '$2 == "s2c" && $3 == "03" { print $4; exit }' "$d/t8.tsv")
[ -n "$act8" ] && [ "$(field "$act8" 2 4)" != "$(field "$act" 2 4)" ] || fail "seed 8 gives the act seed of seed 7"

"$play" "$d/data" run --gametype 1 --frames 100 --log "$d/g.log" --trace "$d/g.tsv" 2>/dev/null
grep -q ' server started mode 2$' "$d/g.log" || fail "no server started mode 2"
kind=$(awk '$2 == "c2s" { print substr($4, 35, 2); exit }' "$d/g.tsv")
[ "$kind" = 00 ] || fail "game type 1 sends kind $kind"

# A close during the load, before the game has started: its leave goes once
# the game starts, and the game ends on the server's answer.
"$play" "$d/data" run --frames 20 --log "$d/early.log" 2>/dev/null || fail "the run closed during the load"
grep -q ' exit mode 0$' "$d/early.log" || fail "the run closed during the load: no exit mode 0"
! grep -q 'no end after the close' "$d/early.log" || fail "the close during the load needed the quit"

"$play" "$d/data" run --refuse-local-start --frames 100 --log "$d/r.log" 2>/dev/null || fail "the refused run"
grep -q ' end code 6$' "$d/r.log" || fail "no end code 6"

"$play" "$d/data" run --seed 7 --name Hero --frames 200 --log "$d/c.log" --trace "$d/c.tsv" -- -comint 4096 2>/dev/null
cmp -s "$d/s2.log" "$d/c.log" && cmp -s "$d/t2.tsv" "$d/c.tsv" || fail "-comint changed the run"

# Frames as pictures and the recording renderer's log: 640 x 480, the
# world's passes in every drawn frame, the same bytes in two runs.
for n in 1 2; do
  "$play" "$d/data" run --seed 7 --frames 120 --png-at "100:$d/town$n.png" 2>/dev/null || fail "the picture run"
  "$play" "$d/data" run --seed 7 --frames 120 --renderer rec --draw-log "$d/draw$n.txt" 2>/dev/null ||
    fail "the recording run"
done
size=$(od -An -tx1 -j16 -N8 "$d/town1.png" | tr -d ' \n')
[ "$size" = 00000280000001e0 ] || fail "the picture is not 640 x 480 ($size)"
cmp -s "$d/town1.png" "$d/town2.png" || fail "two runs gave different pictures"
cmp -s "$d/draw1.txt" "$d/draw2.txt" || fail "two runs gave different draw logs"
order=$(awk '/^frame 101$/ { f = 1; next } /^frame / { f = 0 } f && $1 != "ui" && $1 != "text" { print $1 }' "$d/draw1.txt" | uniq | tr '\n' ' ')
case "$order" in
  # The cursor is drawn over the world, after the view's scale is put back;
  # the figure's ground shadow falls between the floors and the walls.
  "BeginScene SetViewScale DrawFloorBlock DrawTile "*"SetViewScale "*"EndScene PresentFrame ") ;;
  "BeginScene SetViewScale DrawFloorBlock DrawShadow DrawTile "*"SetViewScale "*"EndScene PresentFrame ") ;;
  *) fail "the frame after step 100 does not draw floors, then walls: $order" ;;
esac
"$play" "$d/data" run --frames 10 --draw-log "$d/x.txt" 2>/dev/null && fail "--draw-log without rec was taken"

VHARUNE2_INSTALL_DIR="$d/data" VQ_HEADLESS=1 VQ_TEST_CLOCK=1 "$game" -expand -w -act 6 2>"$d/act.err" &&
  fail "-act 6 exited 0"
grep -q "ACT 6 is no act" "$d/act.err" || fail "no refusal on standard error"
echo "PlayCheck: all runs as expected"
