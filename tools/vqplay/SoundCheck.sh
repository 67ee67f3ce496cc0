#!/bin/sh
# The client's sound system in a real run: started with the table's rows and
# sixteen slots in mode 0, the kit's two "Cache" rows loaded waiting at the
# first sound tick, shut down at the end, the same lines on a second run; a
# kit whose row names a 44100 Hz file runs too and reports that row bad.
# usage: SoundCheck.sh VQPLAY VQDATA SOUNDS-TXT
set -eu
play="$1"; vqdata="$2"; table="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root" SDL_AUDIODRIVER=disk
fail() { echo "SoundCheck: $*" >&2; exit 1; }
"$vqdata" make "$d/data" >/dev/null
"$vqdata" make "$d/rate" --broken=sound-rate >/dev/null

rows=$(awk 'END { print NR - 1 }' "$table")
cached=$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Cache") c = i; next }
  $c == 1 { printf "%d ", NR - 2 }' "$table")
idle=$(awk -F'\t' '$1 == "mon_idle" { print NR - 2 }' "$table")

for run in a b; do
  (cd "$d" && "$play" "$d/data" run --seed 7 --frames 200 --sound "$d/$run.txt" 2>"$d/err") ||
    fail "run $run did not exit 0: $(head -3 "$d/err")"
done
head -1 "$d/a.txt" | grep -q "^0 init rows $rows envs 3 slots 16 mode 0 sf 0\$" ||
  fail "the first line is \"$(head -1 "$d/a.txt")\", not init with $rows rows, 16 slots, mode 0"
first=$(awk '$2 == "load" && $5 == "wait" && $NF == 0 { printf "%d ", $3 }' "$d/a.txt")
[ "$first" = "$cached" ] || fail "the first tick loaded \"$first\", not the cached rows \"$cached\""
tail -1 "$d/a.txt" | grep -q " shutdown sf " || fail "the last line is \"$(tail -1 "$d/a.txt")\""
cmp -s "$d/a.txt" "$d/b.txt" || fail "two runs wrote different sound lines"

(cd "$d" && "$play" "$d/rate" run --seed 7 --frames 60 --sound "$d/r.txt" 2>"$d/err") ||
  fail "the run over the 44100 Hz kit did not exit 0: $(head -3 "$d/err")"
grep -q " bad $idle format " "$d/r.txt" || fail "row $idle is not reported bad: $(cat "$d/r.txt")"
echo "SoundCheck: the sound system's lines as expected"
