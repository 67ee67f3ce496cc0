#!/bin/sh
# The first class's bolt in the maze: a right press aimed at a kit monster
# sends one skill request and the client starts the cast itself (the used
# skill in --state is the bolt on that step); a second press within the
# cast's frames sends nothing; two runs give the same outputs.
# usage: BoltCheck.sh VQPLAY VQDATA SCRIPT SKILLS-TABLE
set -eu
play="$1"; vqdata="$2"; script="$3"; table="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "BoltCheck: $*" >&2; exit 1; }
run() {
  mkdir -p "$d/$1"
  VHARUNE2_ROOT="$d/$1/root" "$play" "$d/k" run --seed 4242 --script "$script" --frames 1600 --state "$d/$1/st.txt" \
    --units "$d/$1/u.txt" --trace "$d/$1/t.tsv" --log "$d/$1/m.log" --renderer rec --draw-log "$d/$1/d.txt" \
    2>"$d/$1/err" || fail "run $1 did not exit 0: $(tail -3 "$d/$1/err")"
}
run a
run b
for f in st.txt u.txt t.tsv d.txt; do cmp -s "$d/a/$f" "$d/b/$f" || fail "two runs differ in $f"; done
# The skill requests of the right hand (at a point, on a unit, their repeats).
requests=$(awk '$2 == "c2s" && ($3 == "0c" || $3 == "0d" || $3 == "0f" || $3 == "10")' "$d/a/t.tsv")
[ "$(printf '%s\n' "$requests" | grep -c .)" -eq 1 ] || fail "right-hand requests: $requests"
step=$(printf '%s\n' "$requests" | awk '{ print $1 }')
# kit_bolt's row number in the source table: a fill line brings the count to
# its number, @set lines are no rows.
bolt=$(awk -F'\t' 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
  $1 == "kit_bolt" { print n; exit } { n++ }' "$table")
[ -n "$bolt" ] || fail "no kit_bolt in $table"
# The client's own start: the state line of the step after the request names
# the bolt as the used skill.
used=$(awk -v s="$step" '$1 > s { for (i = 1; i < NF; i++) if ($i == "skill") { print $(i + 1); exit } }' "$d/a/st.txt")
[ "$used" = "$bolt" ] || fail "used skill after the request at $step: \"$used\", not $bolt"
echo "BoltCheck: one request at $step, skill $used started"
