#!/bin/sh
# The town's house in a real run of the behind-wall walk: the house is the
# one logic area of the town's level whose id no other area shares (the
# client's level dump). While the figure's tile lies west or north of that
# area's corner (and the half-second fade has run), its walls are drawn with
# DrawTileAlpha at 128 and nothing else is; while it lies east and south of
# the corner no wall is drawn faded, and the house's walls are drawn plainly
# with DrawTile. The walk must see both, the faded stretch between two plain
# ones. On both sides the house's roof (orientation 15), while in view, is
# drawn in the roof pass, after every wall and unit of its frame, and at full
# alpha: only walls start fades. Two runs draw alike.
# usage: BehindWallCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "BehindWallCheck: $*" >&2; exit 1; }

for n in 1 2; do
  "$play" "$d/k" run --seed 7 --frames 500 --script "$script" --renderer rec --draw-log "$d/l$n" --state "$d/s$n" \
    --dump-level "client:$d/w$n" 2>"$d/err" || fail "run $n did not exit 0: $(head -3 "$d/err")"
done
cmp -s "$d/l1" "$d/l2" || fail "two runs drew differently"

# The house's corner tile: the town level's area whose id appears once.
corner=$(awk '$1 == "level" { n++ } n == 1 && $1 == "area" { id[NR] = $6; x[NR] = $2; y[NR] = $3; count[$6]++ }
  END { for (k in id) if (count[id[k]] == 1) { print x[k], y[k]; found++ } exit found != 1 }' "$d/w1") ||
  fail "the town has no area of its own (areas: $(grep -c '^area' "$d/w1" || true))"

# One state line a step: 1 while the figure's tile lies west or north of the corner.
awk -v c="$corner" 'BEGIN { split(c, k, " ") } { print NR, (int($5 / 5) < k[1] || int($7 / 5) < k[2]) ? 1 : 0 }' \
  "$d/s1" >"$d/behind"

# A step counts once the side has held for 13 steps (the fade's 500 ms).
awk '
  FNR == NR { side[$1] = $2; next }
  $1 == "frame" { f = $2; next }
  /^DrawTileAlpha tile:[1-4]\.1\./ { faded[f]++; if ($(NF - 2) != 128) odd[f] = $(NF - 2) }
  /^DrawTileAlpha/ { any[f]++ }
  /^DrawTile tile:[1-4]\.1\./ { plain[f]++ }
  # The view scale is set again where the panel drawing starts: what comes
  # after it (the belt items among them) is not part of the world view.
  /^BeginScene|^SetViewScale/ { roofed = 0 }
  /^DrawTile|^DrawImage ptr/ { if (roofed) wallAfterRoof[f] = 1 }
  /^DrawFloorBlock tile:15\.1\./ { roofs[f]++; roofed = 1; if ($8 != 255) roofAlpha[f] = $8 }
  END {
    for (s = 14; s in side; s++) {
      held = 1
      for (t = s - 13; t < s; t++) if (side[t] != side[s]) held = 0
      if (!held) continue
      if (roofs[s] > 0) {
        if ((s in wallAfterRoof) || (s in roofAlpha)) { print "step " s ": the roof drawn " ((s in roofAlpha) ? "at " roofAlpha[s] : "before a wall"); bad = 1; break }
        roofSeen[side[s]]++
      }
      if (side[s] == 1) {
        if (faded[s] < 1 || any[s] != faded[s] || (s in odd)) { print "step " s " behind: " faded[s] + 0 " walls faded, " any[s] + 0 " faded draws" (s in odd ? ", one at " odd[s] : ""); bad = 1 }
        if (stage == 1) stage = 2
      } else {
        if (any[s] > 0) { print "step " s " outside: " any[s] " faded draws"; bad = 1 }
        if (plain[s] < 5) { print "step " s " outside: only " plain[s] + 0 " house walls drawn"; bad = 1 }
        if (stage == 0) stage = 1
        if (stage == 2) stage = 3
      }
      if (bad) break
    }
    if (!bad && stage != 3) { print "the walk never went plain, faded, plain (stage " stage ")"; bad = 1 }
    if (!bad && (!roofSeen[0] || !roofSeen[1])) { print "the roof was drawn in " roofSeen[1] + 0 " steps behind and " roofSeen[0] + 0 " outside"; bad = 1 }
    exit bad
  }' "$d/behind" "$d/l1" >"$d/why" || fail "$(head -5 "$d/why")"
echo "BehindWallCheck: ok"
