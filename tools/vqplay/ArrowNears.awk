# The thralls' arrows against the figure, over a run's state file (one line a
# step: the step is the line number, x and y its fifth and seventh fields), its
# unit lines and its draw log: some arrow's distance to the figure does not
# grow over at least six consecutive steps and is smaller at the end of them
# than at their start; the arrow's picture is drawn only in steps that have an
# arrow and in most of them.
# usage: awk -v a=ARROW-CLASS -f ArrowNears.awk STATE UNITS DRAWLOG
FILENAME == ARGV[1] { px[FNR] = $5; py[FNR] = $7; next }
FILENAME == ARGV[2] && $2 == "missile" && $5 == a {
  s = $1; steps[s] = 1
  if (!(s in px)) { print "step " s " has an arrow but no state line"; bad = 1; exit 1 }
  dx = $7 - px[s]; dy = $9 - py[s]; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
  far = dx > dy ? dx : dy
  if (($3 in last) && last[$3] == s - 1 && far <= dist[$3]) {
    held[$3]++
    if (held[$3] >= 6 && far < from[$3]) nearing = 1
  } else { held[$3] = 1; from[$3] = far }
  last[$3] = s; dist[$3] = far; next }
FILENAME == ARGV[3] && $1 == "frame" { f = $2; next }
FILENAME == ARGV[3] && /^DrawImage cel:arrow#/ { drawn[f] = 1 }
END {
  if (bad) exit 1
  for (s in steps) { n++; if (s in drawn) hit++ }
  for (s in drawn) if (!(s in steps)) { print "step " s " drew an arrow without one"; exit 1 }
  if (!n) { print "no arrow flew"; exit 1 }
  if (!nearing) { print "no arrow neared the figure over six steps running"; exit 1 }
  if (hit * 2 < n) { print "the arrow drawn in " hit + 0 " of its " n " steps"; exit 1 }
}
