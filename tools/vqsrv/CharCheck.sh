#!/bin/sh
# The char subcommand: a new character's header, a checksum edited by hand
# and summed again, refused arguments and images, the fixture set checked,
# the round trip, and a local game's save file written twice alike and not
# at all with --nosave. Usage: CharCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }
field() { "$vqsrv" "$work/data" char dump "$work/$1" | sed -n "s/^$2 //p"; }

"$vqsrv" "$work/data" char new --class 3 --name Testa --expansion --hardcore --out "$work/a.vqs" || fail "new: exit $?"
[ "$(wc -c <"$work/a.vqs")" -eq 335 ] || fail "new: not 335 bytes"
[ "$(field a.vqs name)" = Testa ] || fail "new: name"
[ "$(field a.vqs class)" = 3 ] || fail "new: class"
[ "$(field a.vqs charflags)" = 0x0025 ] || fail "new: flags $(field a.vqs charflags)"
[ "$(field a.vqs checksum-ok)" = 1 ] || fail "new: checksum"
# One byte of the checksum edited: refused until summed again.
printf '\001' | dd of="$work/a.vqs" bs=1 seek=12 conv=notrunc 2>/dev/null
[ "$(field a.vqs checksum-ok)" = 0 ] || fail "edited checksum still matches"
"$vqsrv" "$work/data" char resum "$work/a.vqs" || fail "resum: exit $?"
[ "$(field a.vqs checksum-ok)" = 1 ] || fail "resum: checksum"
# Bytes appended: resum stores the new size.
printf 'xyz' >>"$work/a.vqs"
"$vqsrv" "$work/data" char resum "$work/a.vqs"
[ "$(field a.vqs size)" = 338 ] || fail "resum: size"

for args in "new --class 7 --name X --out $work/b.vqs" "new --class 1 --name SixteenCharsLong --out $work/b.vqs" \
  "new --class 1 --out $work/b.vqs" "new --class 1 --name X" "bogus" \
  "new --class 1 --name X --act 5 --out $work/b.vqs" "new --class 1 --name X --quests 41:1 --out $work/b.vqs" \
  "new --class 1 --name X --quests 4:12345 --out $work/b.vqs" "new --class 1 --name X --quests 4:zz --out $work/b.vqs" \
  "new --class 1 --name X --quests 4 --out $work/b.vqs" "new --class 1 --name X --act 1 --gold 5 --out $work/b.vqs" \
  "new --class 1 --name X --waypoints 300 --out $work/b.vqs" "new --class 1 --name X --waypoints 2, --out $work/b.vqs"; do
  set +e; "$vqsrv" "$work/data" char $args 2>/dev/null; rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "char $args: exit $rc, not 1"
done
[ ! -e "$work/b.vqs" ] || fail "a refused new wrote a file"
printf 'short' >"$work/c.vqs"
set +e; "$vqsrv" "$work/data" char dump "$work/c.vqs" 2>/dev/null; rc=$?; set -e
[ "$rc" -eq 2 ] || fail "dump of a short image: exit $rc, not 2"
# A character that reached act 2 with quest words: the act byte of its
# difficulty, and word Q's two bytes at 2Q of the first difficulty's 96
# bytes, 10 into the quest section that follows the 335-byte header.
"$vqsrv" "$work/data" char new --class 0 --name Questa --act 1 --quests 4:A5C3,40:8001 --out "$work/q.vqs" || fail "new --quests: exit $?"
[ "$(field q.vqs acts)" = "0x81 0x00 0x00" ] || fail "new --act: acts $(field q.vqs acts)"
[ "$(od -An -tx1 -j 335 -N 4 "$work/q.vqs" | tr -d ' ')" = 576f6f21 ] || fail "new --quests: no quest section at 335"
[ "$(od -An -tx1 -j 353 -N 2 "$work/q.vqs" | tr -d ' ')" = c3a5 ] || fail "new --quests: word 4 $(od -An -tx1 -j 353 -N 2 "$work/q.vqs")"
[ "$(od -An -tx1 -j 425 -N 2 "$work/q.vqs" | tr -d ' ')" = 0180 ] || fail "new --quests: word 40"
[ "$("$vqsrv" "$work/data" char check "$work/q.vqs")" = ok ] || fail "check of a character with quest words"
# Waypoints found in earlier games: a level without one is refused and
# writes nothing; the fields' and the maze's load.
set +e; "$vqsrv" "$work/data" char new --class 0 --name Wayne --waypoints 2,3 --out "$work/w.vqs" 2>/dev/null; rc=$?; set -e
[ "$rc" -eq 2 ] && [ ! -e "$work/w.vqs" ] || fail "new --waypoints with level 3: exit $rc"
"$vqsrv" "$work/data" char new --class 0 --name Wayne --waypoints 2,21 --out "$work/w.vqs" || fail "new --waypoints: exit $?"
[ "$("$vqsrv" "$work/data" char check "$work/w.vqs")" = ok ] || fail "check of a character with waypoints"
# A new character loads as one.
"$vqsrv" "$work/data" char new --class 3 --name Testa --out "$work/n.vqs"
[ "$("$vqsrv" "$work/data" char check "$work/n.vqs")" = ok ] || fail "check of a new character"

# The fixtures: the good ones load, each broken one gives its result with
# exit 2, and none ends in a failed check of the program (255).
"$vqsrv" "$work/data" char fixtures "$work/f" || fail "fixtures: exit $?"
check() {
  set +e; out=$("$vqsrv" "$work/data" char check "$work/f/$1.vqs" ${3:-} 2>/dev/null); rc=$?; set -e
  [ "$out" = "$2" ] || fail "check $1: \"$out\", not \"$2\""
  case "$2" in ok) want=0 ;; *) want=2 ;; esac
  [ "$rc" -eq "$want" ] || fail "check $1: exit $rc, not $want"
}
for c in 0 1 2 3 4 5 6; do check "new$c" ok; check "level1-$c" ok; done
check corpse ok
check expansion ok --expansion
check expansion "result 24 code 8"
check checksum "result 14 code 6"
check size "result 14 code 5"
check version97 "result 1 code 7"
check class7 "result 9 code 4"
check stat1fe "result 4 code 18"
check trailing "result 9 code 2"
check big8193 "result 14 code 6"
check cut-quests "result 2 code 15"
check cut-waypoints "result 3 code 16"
check cut-intros "result 11 code 17"
check cut-stats "result 4 code 18"
check cut-skills "result 5 code 19"
check cut-items "result 7 code 20"
check cut-corpse "result 8 code 21"
check cut-merc "result 10 code 22" --expansion
check cut-golem "result 10 code 23" --expansion
# The older layouts load, and a step writes them in the current one.
for v in 71 80 85 91; do
  check "old$v" ok
  "$vqsrv" "$work/data" char step "$work/f/old$v.vqs" --frames 10 --out "$work/step$v.vqs" >/dev/null || fail "step old$v: exit $?"
  [ "$(field step$v.vqs version)" = 96 ] || fail "step old$v: version $(field step$v.vqs version)"
  [ "$("$vqsrv" "$work/data" char check "$work/step$v.vqs")" = ok ] || fail "step old$v: the current image does not load"
done
for f in "$work"/f/*.vqs; do
  for kind in "" --expansion "--hardcore --difficulty 2" "--type 1"; do
    set +e; "$vqsrv" "$work/data" char check "$f" $kind >/dev/null 2>&1; rc=$?; set -e
    [ "$rc" -ne 255 ] || fail "check $f $kind: exit 255"
  done
done

out=$("$vqsrv" "$work/data" char roundtrip --seed 3 --count 300)
[ "$out" = '{"count": 300, "mismatches": 0}' ] || fail "roundtrip: $out"

# A local game saved at the end twice: the same answers and files alike but
# for the time of writing; with --nosave no file.
script='create Solo type 0
connect
join 1 1 Hero class 2
newchar 1
frame 300
save 1
shutdown'
for run in 1 2 3; do
  mkdir -p "$work/d$run"
  opt=""; [ "$run" -eq 3 ] && opt=--nosave
  echo "$script" | "$vqsrv" "$work/data" games --savedir "$work/d$run" $opt >"$work/out$run" || fail "games run $run: exit $?"
done
cmp -s "$work/out1" "$work/out2" || fail "games: the answers differ"
grep -q '^saved [0-9]' "$work/out1" || fail "games: no save answer"
[ -e "$work/d1/Hero.vqs" ] || fail "games: no save file"
# The sum covers the time, so it may differ with it; both files load.
diffs=$(cmp -l "$work/d1/Hero.vqs" "$work/d2/Hero.vqs" | awk '($1 < 49 || $1 > 52) && ($1 < 13 || $1 > 16)' | wc -l)
[ "$diffs" -eq 0 ] || fail "games: the files differ beyond the time of writing"
for run in 1 2; do
  [ "$("$vqsrv" "$work/data" char check "$work/d$run/Hero.vqs")" = ok ] || fail "games: file $run does not load"
done
[ -z "$(ls -A "$work/d3")" ] || fail "games --nosave wrote a file"
grep -q '^none$' "$work/out3" || fail "games --nosave: save answered a size"
exit $fails
