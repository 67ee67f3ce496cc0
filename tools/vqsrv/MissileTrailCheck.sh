#!/bin/sh
# The kit's trail missile through the skills probe: each square it enters
# lays one mark, one spawn line naming the trail; on the table whose trail
# names itself as both sub-missiles the missiles made in one frame stop at
# 2,048 with one log line for that frame. Usage: MissileTrailCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
fail() { echo "MissileTrailCheck: $*" >&2; exit 1; }
trail=980
mark=981

"$vqdata" make "$work/data" >/dev/null
printf 'new P player 1\nfire P %s offset 12 0\nframes 20\n' "$trail" >"$work/in"
"$vqsrv" "$work/data" skills <"$work/in" >"$work/got" 2>"$work/err" || fail "skills: exit $?: $(tail -3 "$work/err")"
id=$(awk -v row="$trail" '$1 == "missile" && $3 == "row" && $4 == row { print $2; exit }' "$work/got")
[ -n "$id" ] || fail "the trail was not fired: $(head -3 "$work/got")"
# The squares the trail entered while it flew (its frame lines), against the
# marks it laid before its last frame (its end nova lays more).
entered=$(awk -v id="$id" '$2 == "missile" && $3 == id { sq = $5 " " $7; if (sq != last && last != "") n++; last = sq }
  $2 == "end" && $3 == id { exit } END { print n + 0 }' "$work/got")
last=$(awk -v id="$id" '$2 == "end" && $3 == id { print $1; exit }' "$work/got")
marks=$(awk -v id="$id" -v row="$mark" -v last="${last:-999999}" \
  '$2 == "spawn" && $5 == row && $7 == id && $1 + 0 < last + 0 { n++ } END { print n + 0 }' "$work/got")
[ "$entered" -ge 2 ] || fail "the trail entered only $entered squares in 20 frames"
[ "$marks" -eq "$entered" ] || fail "the trail entered $entered squares but laid $marks marks"
# At most one mark a frame: a square is never marked twice over.
twice=$(awk -v id="$id" -v row="$mark" '$2 == "spawn" && $5 == row && $7 == id { n[$1]++ }
  END { for (f in n) if (n[f] > 1 && f + 0 < '"${last:-999999}"') print f }' "$work/got")
[ -z "$twice" ] || fail "frames with more than one mark while flying: $twice"

# The self-naming row: the first frame makes 2,048 and refuses the rest.
"$vqdata" make "$work/broken" --broken=missile-selfspawn >/dev/null
printf 'new P player 1\nfire P %s offset 12 0\nframes 121\n' "$trail" >"$work/in"
"$vqsrv" "$work/broken" skills <"$work/in" >"$work/got" 2>"$work/err" || fail "selfspawn: exit $?: $(tail -3 "$work/err")"
most=$(awk '$2 == "spawn" { n[$1]++ } END { m = 0; for (f in n) if (n[f] > m) m = n[f]; print m }' "$work/got")
[ "$most" -eq 2048 ] || fail "on the self-naming table the most missiles made in a frame is $most, not 2048"
logged=$(grep -c 'made by missile functions in frame' "$work/err" || true)
frames=$(awk '$2 == "spawn" { n[$1]++ } END { k = 0; for (f in n) if (n[f] == 2048) k++; print k }' "$work/got")
[ "$logged" -eq "$frames" ] || fail "$frames frames reached the bound but $logged log lines were written"
echo "MissileTrailCheck: trail $id entered $entered squares with $marks marks; self-spawn stops at $most a frame ($logged log lines)"
