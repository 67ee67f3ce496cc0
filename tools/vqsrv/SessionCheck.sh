#!/bin/sh
# The session subcommand against the hand-written scripts and sequences:
# two peers create, join, upload and enter; the trace over the harness, over
# loopback sockets and with 8 scheduler workers is the same; each peer's ids
# follow tests/golden/join-sequence.txt; the level dump is vqworld's layout
# of the map seed the peer was sent; a walk of one peer seen by the other
# (walk-two.txt) with the final positions; a warp tile taken inside the act
# and a move to the second act (warp.txt), its monsters alike on both
# schedulers; a fight in the maze alike on both (warp-fight.txt); refused
# joins and creates.
# Usage: SessionCheck.sh VQSRV VQDATA VQWORLD SOURCEDIR
set -eu
vqsrv=$1
vqdata=$2
vqworld=$3
src=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
cd "$work"
"$vqsrv" data char new --class 0 --name Ann --out ann.vqs
"$vqsrv" data char new --class 0 --name Bob --out bob.vqs
fails=0
fail() { echo "$1"; fails=1; }

run() {  # trace, options...
  out=$1
  shift
  "$vqsrv" data session --seed 7 --script "$src/tests/scripts/create-join-two.txt" --trace "$out" "$@" 2>err ||
    { fail "session $*: exit $?"; cat err; }
}
run t --level-dump d
run t-tcp --transport tcp
run t-threads --srvthreads 8
cmp -s t t-tcp || fail "the tcp trace differs from the harness trace"
# A game on the workers sends what the frame pass sends, every line.
cmp -s t t-threads || fail "the trace with 8 workers differs from the harness trace"

# A golden file's lines as one pattern over "ID ID ... " (each id and a blank).
golden() {
  awk '
    /^#/ || NF == 0 { next }
    {
      e = $1; q = ""
      if (e ~ /[*+?]$/) { q = substr(e, length(e)); e = substr(e, 1, length(e) - 1) }
      p = p "(" e " )" q
    }
    END { print "^" p "$" }' "$src/tests/golden/$1"
}
pattern=$(golden join-sequence.txt)
for peer in 1 2; do
  ids=$(awk -v p=$peer '$2 == p { printf "%s ", $3 }' t)
  echo "$ids" | grep -Eq "$pattern" || fail "peer $peer: ids do not follow the join sequence: $ids"
done
# Peer 2 is told about peer 1's player by name.
awk '$2 == 2 && $3 == "59"' t | grep -q 416e6e00 || fail "peer 2 got no 0x59 for Ann"

# The level the game built is the world tool's level of the map seed sent.
hex=$(awk '$2 == 1 && $3 == "03" { print $4; exit }' t)
# 0x03: id, act, then the u32 map seed.
byte() { printf '%s' "$hex" | cut -c"$1"-"$2"; }
seed=$((0x$(byte 11 12)$(byte 9 10)$(byte 7 8)$(byte 5 6)))
"$vqworld" data gen --level 1 --seed "$seed" --layout-only --dump x
tail -n +2 x >x.tail
tail -n +2 d/level-1.txt >d.tail
cmp -s x.tail d.tail || fail "d/level-1.txt differs from vqworld's level 1 of seed $seed"

# A walks 20 squares east, to 83 63 from the town's corner (its squares
# are five a tile of the rectangle the level dump names): B is told by one
# 0x0F (type 0, A's id, kind 1, the target, 0, where A stood), A itself hears
# no 0x0F or 0x10; A ends on the target, standing in the town; a second run
# is the same.
"$vqsrv" data session --seed 42 --script "$src/tests/scripts/create-join-two.txt" --trace t0 --positions p0 \
  --level-dump d0 2>err || { fail "positions: exit"; cat err; }
walk() {
  "$vqsrv" data session --seed 42 --script "$src/tests/scripts/walk-two.txt" --trace "$1" --positions "$2" 2>err ||
    { fail "walk-two: exit"; cat err; }
}
walk w p
walk w2 p2
cmp -s w w2 && cmp -s p p2 || fail "a second walk-two run differs"
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
le16() { printf '%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
set -- $(awk '$1 == "level" && $2 == 1 && $5 == "rect" { print $6, $7; exit }' d0/level-1.txt)
[ $# -eq 2 ] || fail "no town rectangle in d0/level-1.txt"
tx=$(($1 * 5 + 83))
ty=$(($2 * 5 + 63))
set -- $(head -1 p0)  # player ID level L x X y Y mode M
aid=$2
[ "$6 $8" = "$((tx - 20)) $ty" ] || fail "A does not start 63 63 from the town's corner: $(head -1 p0)"
want="0f00$(le32 "$aid")01$(le16 $tx)$(le16 $ty)00$(le16 "$6")$(le16 "$8")"
got=$(awk '$1 >= 15 && $2 == 2 && $3 == "0f" { print $4 }' w)
[ "$got" = "$want" ] || fail "B's 0x0F of the walk: $got, not $want"
[ -z "$(awk '$1 >= 15 && $2 == 1 && ($3 == "0f" || $3 == "10")' w)" ] || fail "A heard of its own walk"
grep -qx "player $aid level 1 x $tx y $ty mode 5" p || fail "A is not on the target in mode 5: $(head -1 p)"

# A square named in a level that is not placed in the peer's game (the
# second act is not made yet) or before the peer is in a game ends the run
# with the reason; a line whose LEVEL is no number names the form.
for line in "at 15 peer 1 walk 0 0 in 40" "at 2 peer 1 run 0 0 in 1" "at 15 peer 1 walk 1 2 in x"; do
  sed '$d' "$src/tests/scripts/walk-two.txt" >bad.txt
  echo "$line" >>bad.txt
  if "$vqsrv" data session --seed 42 --script bad.txt --trace tb 2>err; then fail "$line: ran"; fi
  case $line in
    *" in 40") want="peer 1: level 40 is not placed in the peer's game" ;;
    *" in 1") want="peer 1: level 1: the peer has no player in a game" ;;
    *) want="walk X Y in LEVEL: LEVEL is a level id" ;;
  esac
  grep -qF "$want" err || fail "$line: not \"$want\": $(cat err)"
done

# A walks to the town's warp tile and takes it (0x13 type 5) at frame 200,
# arriving in the maze (level 21, its act); the server moves it to the second
# act's town at frame 240: A's ids from then on follow
# tests/golden/act-change.txt; B, still in the first act, hears of A's
# removal at frame 200 and of nothing after it.
warp() {  # trace positions frames
  "$vqsrv" data session --seed 42 --script "$src/tests/scripts/warp.txt" --trace "$1" --positions "$2" --frames "$3" 2>err ||
    { fail "warp: exit"; cat err; }
}
warp x210 q210 210
warp x q 300
# Same seed on both schedulers: the same trace and the same monsters.
"$vqsrv" data session --seed 42 --script "$src/tests/scripts/warp.txt" --trace xm0 --monsters m0 --srvthreads 0 2>err ||
  { fail "warp --monsters: exit"; cat err; }
"$vqsrv" data session --seed 42 --script "$src/tests/scripts/warp.txt" --trace xm8 --monsters m8 --srvthreads 8 2>err ||
  { fail "warp --monsters --srvthreads 8: exit"; cat err; }
cmp -s xm0 xm8 || fail "warp: the trace with 8 workers differs"
cmp -s m0 m8 || fail "warp: the monsters with 8 workers differ"
grep -q '^monster [0-9]* class ' m0 || fail "warp: no monsters listed: $(head -3 m0)"
grep -q "^player $aid level 21 " q210 || fail "A is not in the maze: $(head -1 q210)"
grep -q "^player $aid level 40 " q || fail "A is not in the second act's town: $(head -1 q)"
ids=$(awk '$1 >= 240 && $2 == 1 { printf "%s ", $3 }' x)
echo "$ids" | grep -Eq "$(golden act-change.txt)" || fail "A's ids of the act change: $ids"
# The town's seller (the 0xAC of class 148 = 0x0094 at bytes 5-6) goes on
# walking in B's view: its monster moves (0x67-0x6D, its id at bytes 1-4) are
# left out.
npc=$(awk '$2 == 2 && $3 == "ac" && substr($4, 11, 4) == "9400" { print substr($4, 3, 8); exit }' x)
[ -n "$npc" ] || fail "B was not told of the town's seller"
[ "$(awk -v n="$npc" '$1 >= 200 && $2 == 2 && !($3 >= "67" && $3 <= "6d" && substr($4, 3, 8) == n) { print $4 }' x)" = \
  "0a00$(le32 "$aid")" ] || fail "B after the warp: $(awk '$1 >= 200 && $2 == 2' x)"

# warp-fight.txt: A takes the same warp tile, stays in the maze and strikes
# its nearest hostile monster again and again ("attack nearest", 0x06 on the
# unit). The monsters it comes near notice it, chase it (0x68 naming A's
# player: type 0 at byte 10, its id at bytes 11-14) and strike it (0x6C,
# action 10, A's id at bytes 7-10), and A's strikes fell them (0x69, action 8
# at byte 5): the fight goes the same on both schedulers, every line and every
# monster alike.
fight() {  # threads
  "$vqsrv" data session --seed 42 --script "$src/tests/scripts/warp-fight.txt" --trace "f$1" --monsters "fm$1" \
    --positions "fq$1" --srvthreads "$1" 2>err || { fail "warp-fight --srvthreads $1: exit"; cat err; }
}
fight 0
fight 8
cmp -s f0 f8 || fail "warp-fight: the trace with 8 workers differs"
cmp -s fm0 fm8 || fail "warp-fight: the monsters with 8 workers differ"
set -- $(head -1 fq0)  # player ID level L ...
fid=$(le32 "$2")
[ "$4" = 21 ] || fail "warp-fight: A is not in the maze: $(head -1 fq0)"
[ -n "$(awk -v a="$fid" '$2 == 1 && $3 == "68" && substr($4, 21, 10) == "00" a' f0)" ] ||
  fail "warp-fight: no monster chased A (s2c 0x68): $(awk '$3 == "68"' f0 | head -3)"
[ -n "$(awk -v a="$fid" '$2 == 1 && $3 == "6c" && substr($4, 11, 2) == "0a" && substr($4, 15, 8) == a' f0)" ] ||
  fail "warp-fight: no monster struck A (s2c 0x6C): $(awk '$3 == "6c"' f0 | head -3)"
[ -n "$(awk '$2 == 1 && $3 == "69" && substr($4, 11, 2) == "08"' f0)" ] ||
  fail "warp-fight: A felled no monster (s2c 0x69 of action 8): $(awk '$3 == "69"' f0 | head -3)"

# Refusals: 0xB4 with the code, then nothing; no answer to the remote type-3
# create, code 6 for the unsafe character name, and nothing written for them.
"$vqsrv" data session --script "$src/tests/scripts/join-refusals.txt" --trace r 2>err || { fail "refusals: exit"; cat err; }
[ "$(awk '$2 == 2 { print $3 }' r | tr '\n' ' ')" = "b4 " ] || fail "join of game 2: $(awk '$2 == 2' r)"
awk '$2 == 2 && $3 == "b4"' r | grep -q ' b406000000$' || fail "join of game 2 is not code 6"
awk '$2 == 3 && $3 == "b4"' r | grep -q ' b410000000$' || fail "version 13 is not code 16"
[ -z "$(awk '$2 == 4' r)" ] || fail "the remote type-3 create was answered: $(awk '$2 == 4' r)"
[ "$(awk '$2 == 5 { print $4 }' r | tr '\n' ' ')" = "b406000000 " ] || fail "the unsafe name's create: $(awk '$2 == 5' r)"
[ -z "$(find "$VHARUNE2_ROOT" -name '*Dee*' -o -name '*x.*' | head -1)" ] || fail "a refused create wrote a file"

# "operate CLASS" finds the object when the line runs: the town's start
# object and its crate (class 7) are there; a class the act lacks (the lever,
# class 8) stops the run with its reason.
op() { printf 'at 1 peer 1 create Alpha 1 0 0 Ann 4\nat 5 peer 1 upload ann.vqs\nat 7 peer 1 enter\nat 20 peer 1 operate %s\n' "$1" >"op$1.txt"; }
op 1
op 7
op 8
"$vqsrv" data session --seed 7 --script op1.txt --trace o1 --frames 40 2>err || { fail "operate 1: exit"; cat err; }
"$vqsrv" data session --seed 7 --script op7.txt --trace o7 --frames 40 2>err || { fail "operate 7: exit"; cat err; }
# The crate (its 0x51: type 2, id, class 7 at bytes 6-7) opens: 0x0E of mode 1, then of mode 2.
crate=$(awk '$3 == "51" && substr($4, 3, 2) == "02" && substr($4, 13, 4) == "0700" { print substr($4, 5, 8); exit }' o7)
[ "$(awk -v c="$crate" '$3 == "0e" && substr($4, 3, 10) == "02" c { printf "%s ", substr($4, 17, 8) }' o7)" = \
  "01000000 02000000 " ] || fail "operate 7: the crate $crate did not open: $(grep ' 0e ' o7)"
if "$vqsrv" data session --seed 7 --script op8.txt --trace o8 --frames 40 2>err; then fail "operate 8 ran"; fi
grep -q 'no object of class 8' err || fail "operate 8: $(cat err)"

exit $fails
