#!/bin/sh
# The client's sound system in a real run: started with the table's rows and
# sixteen slots in mode 0, the kit's "Cache" rows (and the join line's) loaded
# waiting at the first sound tick, shut down at the end, the same lines on a
# second run; a kit whose row names a 44100 Hz file runs too and reports that
# row bad. The walk into the maze plays the monsters' footsteps and cries on
# the channel slots, left and right of the centre, each start ending before
# shutdown; a thrall the server script puts east of the figure is heard (its
# cry or its bow) right of the centre, one it puts west left of it; the
# thralls' arrows close in on the figure, are drawn and sound as they fly and hit, and the server's line
# of the figure's death is drawn; the mixed output written to
# SDL_DISKAUDIOFILE is not silent; two walks write the same sound and unit
# lines and the same samples.
# usage: SoundCheck.sh VQPLAY VQDATA SOUNDS-TXT WALK-SCRIPT SERVER-SCRIPT
set -eu
play="$1"; vqdata="$2"; table="$3"; walk="$4"; server="$5"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root" SDL_AUDIODRIVER=disk
fail() { echo "SoundCheck: $*" >&2; exit 1; }
"$vqdata" make "$d/data" >/dev/null
"$vqdata" make "$d/rate" --broken=sound-rate >/dev/null

# The table's rows: a line "@fill N ..." pads it to N rows; "@set" lines change a
# cell of a row already made and add none.
rows=$(awk -F'\t' 'NR > 1 && $1 != "@set" { if ($1 == "@fill") n = $2; else n++ } END { print n }' "$table")
cached=$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Cache") c = i; next }
  $1 == "@set" { next } $1 == "@fill" { n = $2; next } { if ($c == 1) printf "%d ", n; n++ }' "$table")
idle=$(awk -F'\t' '$1 == "mon_idle" { print NR - 2 }' "$table")

for run in a b; do
  (cd "$d" && "$play" "$d/data" run --seed 7 --frames 200 --sound "$d/$run.txt" 2>"$d/err") ||
    fail "run $run did not exit 0: $(head -3 "$d/err")"
done
head -1 "$d/a.txt" | grep -q "^0 init rows $rows envs 3 slots 16 mode 0 sf 0\$" ||
  fail "the first line is \"$(head -1 "$d/a.txt")\", not init with $rows rows, 16 slots, mode 0"
# Besides them, row 6: the message line's sound, for the line of the server's
# event of the player's own join.
first=$(awk '$2 == "load" && $5 == "wait" && $NF == 0 { printf "%d ", $3 }' "$d/a.txt")
[ "$first" = "${cached}6 " ] || fail "the first tick loaded \"$first\", not the cached rows \"$cached\" and 6"
tail -1 "$d/a.txt" | grep -q " shutdown sf " || fail "the last line is \"$(tail -1 "$d/a.txt")\""
cmp -s "$d/a.txt" "$d/b.txt" || fail "two runs wrote different sound lines"

(cd "$d" && "$play" "$d/rate" run --seed 7 --frames 60 --sound "$d/r.txt" 2>"$d/err") ||
  fail "the run over the 44100 Hz kit did not exit 0: $(head -3 "$d/err")"
grep -q " bad $idle format " "$d/r.txt" || fail "row $idle is not reported bad: $(cat "$d/r.txt")"
row() { awk -F'\t' -v n="$1" '$1 == n { print NR - 2 }' "$table"; }
step=$(row mon_step); growl=$(row mon_growl); growlc=$(row mon_growl_c)
for run in w1 w2; do
  # A fresh root each: a first run's saved state changes the next one's game.
  (cd "$d" && VHARUNE2_ROOT="$d/root-$run" SDL_DISKAUDIOFILE="$d/$run.raw" "$play" "$d/data" run --seed 4242 \
    --script "$walk" --server-script "$server" --frames 1500 --sound "$d/$run.txt" --units "$d/$run.u" \
    --state "$d/$run.s" --renderer rec --draw-log "$d/$run.d" 2>"$d/err") ||
    fail "walk run $run did not exit 0: $(head -3 "$d/err")"
done
cmp -s "$d/w1.txt" "$d/w2.txt" || fail "two walks wrote different sound lines"
cmp -s "$d/w1.u" "$d/w2.u" || fail "two walks wrote different unit lines"
# The thralls' arrows: one closes in on the figure over six steps running and
# is drawn as it flies; its travel and hit sounds start.
arrow=$(awk -F'\t' '$1 == "arrow" { print NR - 2 }' "$(dirname "$table")/missiles.txt")
awk -v a="$arrow" -f "$(dirname "$0")/ArrowNears.awk" "$d/w1.s" "$d/w1.u" "$d/w1.d" >"$d/why" ||
  fail "the arrows: $(cat "$d/why")"
# The arrows end the figure: the server's announcement of its death reaches
# the run as a message line, drawn top left in the announcement's colour 4.
slain=$(awk -F'\t' '$1 == 3647 { print $3 }' "$(dirname "$table")/../strings/ENG/string.txt")
grep -qF "text 15 20 4 \"Hero$slain" "$d/w1.d" || fail "no line of the figure's death (\"Hero$slain\") drawn"
fly=$(row arrow_fly); struck=$(row arrow_hit)
awk -v f="$fly" -v h="$struck" '$2 == "start" && $3 == f { a++ } $2 == "start" && $3 == h { b++ }
  END { exit !(a && b) }' "$d/w1.txt" || fail "no arrow travel ($fly) and hit ($struck) sounds started"
cmp -s "$d/w1.raw" "$d/w2.raw" || fail "two walks mixed different samples"
# 1500 steps of 40 ms, 16-bit stereo at 22050 Hz, not all silence.
[ "$(wc -c <"$d/w1.raw")" -eq $((1500 * 882 * 4)) ] || fail "the mixed output is $(wc -c <"$d/w1.raw") bytes"
od -An -v -tx1 "$d/w1.raw" | grep -q '[1-9a-f]' || fail "the mixed output is silent"
# The server script's thralls: the east one attacks at its first request and
# is heard until the west one comes; the west one is heard from its request
# for three seconds. A thrall's cry is a roll at each attack, so its bow (which
# every attack sounds) counts too: either comes from the thrall's side.
bow=$(awk -F'\t' 'NR > 1 { if ($1 == "@fill") { n = $2; next } if ($1 == "weapon_bow") print n; n++ }' "$table")
set -- $(awk '$2 == "request" { r[++n] = $1 } $2 == "spawn" { sp[++m] = $1 }
  END { if (n == 2 && m == 2) print r[1], sp[2], r[2], r[2] + 75 }' "$server")
[ $# -eq 4 ] || fail "the server script does not spawn and ask two thralls"
awk -v s="$step" -v g="$growl" -v gc="$growlc" -v bow="$bow" -v e0="$1" -v e1="$2" -v w0="$3" -v w1="$4" '
  $2 == "start" { n[$3]++; open[$3]++; if ($3 == s) { if ($13 < 128) left++; if ($13 > 128) right++ }
                  if ($5 < 0 || $5 > 15) bad = "slot " $5 }
  function thrall(r) { return r == g || r == g + 1 || r == gc || r == bow }
  $2 == "start" && $1 >= e0 && $1 < e1 && thrall($3) && $7 > 0 && $13 > 128 { east++ }
  $2 == "start" && $1 >= w0 && $1 < w1 && thrall($3) && $7 < 0 && $13 < 128 { west++ }
  $2 == "end" { open[$3]-- }
  END { if (bad) { print bad; exit 1 }
        if (!n[s]) { print "no footstep row " s " started"; exit 1 }
        if (!(left && right)) { print "footsteps not heard on both sides: " left + 0 " left, " right + 0 " right"; exit 1 }
        if (n[g] + n[g + 1] + n[gc] == 0) { print "no cry of the growl group started"; exit 1 }
        if (!east) { print "no cry or bow right of the centre once the east thrall attacks"; exit 1 }
        if (!west) { print "no cry or bow left of the centre once the west thrall attacks"; exit 1 }
        for (r in open) if (open[r] != 0) { print "row " r " started " open[r] " more times than it ended"; exit 1 } }
' "$d/w1.txt" >"$d/why" || fail "the walk's sound lines: $(cat "$d/why")"
echo "SoundCheck: the sound system's lines as expected"
