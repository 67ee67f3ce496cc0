#!/bin/sh
# Both sides of a probe run, in four parts (each its own test, so each stays
# short): sides (the server's trace against the client's, the levels of both
# sides against each other and against the world tool, a changed and a junk
# trace), repeat (the six outputs of two runs), refusals (bad options and
# scripts write nothing; the help lists every option and script line) and
# dumps (the game program's frame dump against the probe's).
# usage: PlaySidesCheck.sh PART VQPLAY VQDATA VQWORLD GAME [KIT]
# KIT: a sample kit made by vqdata (only read); made afresh when missing.
set -eu
part="$1"; play="$2"; vqdata="$3"; world="$4"; game="$5"; kit="${6:-}"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
fail() { echo "PlaySidesCheck $part: $*" >&2; exit 1; }
# A copy of links: what the game writes in its install folder stays here.
mkdir "$d/data"
if [ -n "$kit" ] && [ -e "$kit/made" ]; then
  for f in "$kit"/*; do ln -s "$f" "$d/data/"; done
else
  "$vqdata" make "$d/data" >/dev/null
fi
cat >"$d/walk.txt" <<'S'
# a click, two held walks, a key and the wheel in the town
at 3000 move 500 200
at 3100 ldown
at 3150 lup
at 4000 move 416 268
at 4000 ldown
at 7000 lup
at 7500 move 200 400
at 7500 ldown
at 9500 lup
at 9600 key 65
at 9650 keyup 65
at 10000 wheel -1
S
# Each run a new character in a root of its own: a saved one loads its worn
# items behind the others.
run() {
  mkdir -p "$d/$1"
  VHARUNE2_ROOT="$d/$1/root" "$play" "$d/data" run --seed 7 --frames 300 --script "$d/walk.txt" --trace "$d/$1/c.tsv" \
    --server-trace "$d/$1/s.tsv" --state "$d/$1/st.txt" --dump-level "server:$d/$1/sv.txt" \
    --dump-level "client:$d/$1/cl.txt" --png-at "250:$d/$1/f.png" 2>"$d/$1/err" ||
    fail "run $1 did not exit 0: $(head -3 "$d/$1/err")"
}
sides() {
run a
out=$("$play" compare "$d/a/c.tsv" "$d/a/s.tsv") || fail "compare: $out"
echo "$out" | grep -q '^equal c2s [0-9][0-9]* s2c [0-9][0-9]*$' || fail "compare printed $out"
c2s=$(echo "$out" | awk '{ print $3 }')
s2c=$(echo "$out" | awk '{ print $5 }')
[ "$c2s" -gt 20 ] || fail "only $c2s c2s messages"
[ "$s2c" -gt 20 ] || fail "only $s2c s2c messages"
[ -s "$d/a/sv.txt" ] || fail "no server level dump"
cmp -s "$d/a/sv.txt" "$d/a/cl.txt" || fail "the sides' levels differ: $(diff "$d/a/sv.txt" "$d/a/cl.txt" | head -3)"
act=$(awk '$2 == "s2c" && $3 == "03" { print $4; exit }' "$d/a/c.tsv")
seed=$((0x$(echo "$act" | cut -c11-12)$(echo "$act" | cut -c9-10)$(echo "$act" | cut -c7-8)$(echo "$act" | cut -c5-6)))
# The levels are the world tool's of that seed cut to the rooms active on
# the client: the town whole, and of a level beside it (its rooms along the
# town's border) lines of the tool's dump only.
levels=$(awk '$1 == "level" { print $2 }' "$d/a/sv.txt")
echo "$levels" | grep -qx 1 || fail "the server's levels hold no town: $levels"
for level in $levels; do
  awk -v l="$level" '$1 == "level" { on = $2 == l } on' "$d/a/sv.txt" >"$d/sv-$level.txt"
  "$world" "$d/data" gen --level "$level" --seed "$seed" --layout-only 2>/dev/null | grep -v '^side ' >"$d/world.txt"
  if [ "$level" = 1 ]; then
    cmp -s "$d/sv-1.txt" "$d/world.txt" || fail "the server's town is not the world tool's of seed $seed"
  elif grep -vxqFf "$d/world.txt" "$d/sv-$level.txt"; then
    fail "the server's level $level is not the world tool's of seed $seed: $(grep -vxFf "$d/world.txt" "$d/sv-$level.txt" | head -2)"
  fi
done

# A changed message is found, and named by its line.
awk '!done && $2 == "s2c" && $3 == "07" { $4 = substr($4, 1, length($4) - 2) "ff"; done = 1 } { print }' \
  "$d/a/s.tsv" >"$d/bad.tsv"
status=0; out=$("$play" compare "$d/a/c.tsv" "$d/bad.tsv") || status=$?
[ "$status" -eq 2 ] && echo "$out" | grep -q '^server line [0-9]*: .* s2c 07 07[0-9a-f]*ff$' ||
  fail "a changed message: $status $out"
echo "garbage" >"$d/junk.tsv"
status=0; "$play" compare "$d/junk.tsv" "$d/a/s.tsv" 2>"$d/junk.err" || status=$?
[ "$status" -eq 1 ] && grep -q 'client trace: line 1: not a trace line' "$d/junk.err" || fail "a junk trace: $status"
}

repeat() {
run a
run b
for f in c.tsv s.tsv st.txt sv.txt cl.txt f.png; do cmp -s "$d/a/$f" "$d/b/$f" || fail "two runs differ in $f"; done
}

# Refusals: exit 1, the reason, nothing written.
printf 'at 10 move 1 2\nat 20 jump\n' >"$d/badscript.txt"
refuse() {
  why="$1"; shift
  status=0; "$play" "$d/data" run --trace "$d/r.tsv" "$@" 2>"$d/r.err" || status=$?
  [ "$status" -eq 1 ] && grep -qF "vqplay: $why" "$d/r.err" && [ ! -e "$d/r.tsv" ] ||
    fail "$* gave $status, $(cat "$d/r.err")"
}
refusals() {
refuse "line 2: unknown event" --script "$d/badscript.txt"
refuse "--dump-level takes server:FILE or client:FILE" --dump-level both:x
refuse "--png-at takes STEP:FILE, STEP from 1" --png-at 0:x.png
refuse "--server-trace takes a file" --server-trace
"$play" --help >"$d/help.txt"
for word in --gametype --seed --name --class --frames --script --log --trace --state --server-trace \
  --dump-level --png-at --refuse-local-start --check-sync --renderer --draw-log "compare CLIENT-TRACE"; do
  grep -qw -- "$word" "$d/help.txt" || fail "the help does not list $word"
done
sed -n '/^Script lines/,/^compare:/p' "$d/help.txt" >"$d/lines.txt"
for word in key keyup char text move ldown lup rdown rup wheel close activate aim; do
  grep -qw -- "$word" "$d/lines.txt" || fail "the help's script lines miss $word"
done
}

# The game program and the probe start alike: the same frames. The character
# is saved by the probe's run.
dumps() {
printf 'at 3000 move 300 200\nat 4000 close\n' >"$d/x.txt"
(cd "$d" && VQ_FRAME_DUMP=v VQ_FRAME_DUMP_LIMIT=100000 "$play" "$d/data" run --seed 7 --name Hero \
  --script "$d/x.txt" --frames 100000 -- -nm -ns 2>"$d/v.err") || fail "the probe's dump run: $(tail -3 "$d/v.err")"
# The game in a fresh root, as a new user starts it: its character is made new
# as the probe's was.
(cd "$d" && VHARUNE2_ROOT="$d/fresh" VHARUNE2_INSTALL_DIR="$d/data" VQ_HEADLESS=1 VQ_TEST_CLOCK=1 \
  VQ_INPUT_SCRIPT=x.txt VQ_FRAME_DUMP=g VQ_FRAME_DUMP_LIMIT=100000 "$game" -w -expand -gametype 0 -seed 7 -name Hero \
  -nm -ns 2>/dev/null) || fail "the game's dump run"
! grep -q "quests are not valid" "$d"/fresh/state/GameLogs/*.txt || fail "the game refused its new character"
n=$(ls "$d/v" | wc -l)
[ "$n" -gt 0 ] && [ "$n" -eq "$(ls "$d/g" | wc -l)" ] || fail "$n frames of the probe, $(ls "$d/g" | wc -l) of the game"
for f in "$d"/v/*.png; do cmp -s "$f" "$d/g/$(basename "$f")" || fail "frame $(basename "$f") differs"; done
}

case "$part" in
  sides | repeat | refusals | dumps) "$part" ;;
  *) fail "no such part" ;;
esac
echo "PlaySidesCheck $part: all runs as expected"
