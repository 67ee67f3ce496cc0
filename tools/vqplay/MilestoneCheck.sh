#!/bin/sh
# The first milestone run: the probe walks the town by clicks, aims at the
# warp and takes it into the maze, walks there and closes the window. The
# session's states, the start, the in-process follow without a mismatch, the
# messages in their order on both sides, the levels the same on both sides,
# the pictures of town and maze; the same run twice alike, another seed
# another maze.
# usage: MilestoneCheck.sh VQPLAY VQDATA SCRIPT
set -eu
# The runs go in folders of their own: the programs and the script by full path.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "MilestoneCheck: $*" >&2; exit 1; }

# The run of the milestone into folder $1 with seed $2, a new character in a
# root of its own (a saved one loads its worn items behind the others).
milestone() {
  mkdir -p "$d/$1"
  (cd "$d/$1" && VHARUNE2_ROOT="$d/$1/root" "$play" "$d/data" run --seed "$2" --name Hero --script "$script" --frames 1500 --log m.log \
    --trace c.tsv --server-trace s.tsv --state m.txt --check-sync --png-at 200:town.png --png-at 1400:maze.png \
    --dump-level server:sv.txt --dump-level client:cl.txt -- -nm 2>err) ||
    fail "seed $2: the run did not exit 0: $(grep -m1 'sync\|halt' "$d/$1/m.log" "$d/$1/err" || true)"
}
milestone a 4242
cd "$d/a"
states=$(awk '$2 == "state" { printf "%s ", $3 }' m.log)
[ "$states" = "3 5 2 6 4 1 " ] || fail "states $states"
# Town and maze are levels of one act: the game starts once (0x04), the warp
# brings no act change.
[ "$(awk '$2 == "started"' m.log | wc -l)" -eq 1 ] || fail "not started once: $(grep -c started m.log)"
grep -q ' sync_mismatch=0$' m.log || fail "$(grep sync m.log | head -3)"
grep -q ' exit mode 0$' m.log || fail "no exit mode 0"
grep -q ' aim 5 1 ' m.log || fail "the aim found no warp: $(grep ' aim ' m.log)"

# The messages in their order (others between them): DIR:ID[:BYTE@OFFSET].
order="c2s:67 s2c:01 s2c:03 s2c:07:01@5 s2c:59 s2c:0b s2c:04 c2s:01 c2s:13:05@1 s2c:07:15@5 s2c:08 c2s:69 s2c:06"
missing=$(awk -v order="$order" 'BEGIN { n = split(order, want, " "); i = 1 }
  i <= n { split(want[i], w, ":"); if ($2 != w[1] || $3 != w[2]) next
    if (w[3] != "") { split(w[3], b, "@"); if (substr($4, 2 * b[2] + 1, 2) != b[1]) next }
    i++ }
  END { if (i <= n) print want[i] }' c.tsv)
[ -z "$missing" ] || fail "c.tsv: no $missing in its place"
levels=$(awk '$9 != last { printf "%s ", $9; last = $9 }' m.txt)
[ "$levels" = "1 21 " ] || fail "the levels of m.txt: $levels"
"$play" compare c.tsv s.tsv >/dev/null || fail "the traces differ: $("$play" compare c.tsv s.tsv || true)"
[ -s cl.txt ] && cmp -s sv.txt cl.txt || fail "the levels of the two sides differ"
for f in town.png maze.png; do
  size=$(od -An -tx1 -j16 -N8 "$f" | tr -d ' \n')
  [ "$size" = "00000280000001e0" ] || fail "$f is not 640 x 480 ($size)"
done
! cmp -s town.png maze.png || fail "the town and the maze look alike"

milestone b 4242
for f in m.log c.tsv s.tsv m.txt sv.txt cl.txt town.png maze.png; do
  cmp -s "$d/a/$f" "$d/b/$f" || fail "two runs differ in $f"
done
milestone c 4243
seed() { awk '$2 == "s2c" && $3 == "03" { print substr($4, 5, 8); exit }' "$1"; }
[ "$(seed "$d/a/c.tsv")" != "$(seed "$d/c/c.tsv")" ] || fail "seed 4243 gave the same 0x03 seed"
! cmp -s "$d/a/cl.txt" "$d/c/cl.txt" || fail "seed 4243 gave the same levels"
echo "MilestoneCheck: town, warp and maze as expected"
