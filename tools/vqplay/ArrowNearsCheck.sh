#!/bin/sh
# The arrow check of SoundCheck.sh over small made-up runs: it reads the
# figure's square of a step from the state file's line of that step (the
# line's first field is not the step), and only an arrow that closes in over
# six steps running passes.
# usage: ArrowNearsCheck.sh ARROWNEARS-AWK
set -eu
check="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
fail() { echo "ArrowNearsCheck: $*" >&2; exit 1; }

# The figure stands at (100, 100) from step 1 to 12; each state line starts
# with a number that is not its step.
awk 'BEGIN { for (s = 1; s <= 12; s++) print 40 + s * 19, "mode 1 x 100 y 100 level 21" }' >"$d/s"
# An arrow a thrall shoots from X0 Y0, moving DX DY a step from step 3 for N steps.
arrow() { awk -v x="$1" -v y="$2" -v dx="$3" -v dy="$4" -v n="$5" 'BEGIN { for (i = 0; i < n; i++)
  print 3 + i, "missile 2 class 0 x", x + i * dx, "y", y + i * dy, "frame 200 owner 1:36 level 1" }'; }
drawn() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print "frame", 3 + i "\nDrawImage cel:arrow#0 1 2" }'; }
expect() {
  want="$1"; name="$2"
  if awk -v a=0 -f "$check" "$d/s" "$d/u" "$d/l" >"$d/why"; then got=pass; else got=fail; fi
  [ "$got" = "$want" ] || fail "$name: the check gave $got, not $want ($(cat "$d/why"))"
}

arrow 108 100 -1 0 7 >"$d/u"; drawn 7 >"$d/l"; expect pass "an arrow closing in from the east over seven steps"
arrow 108 100 -1 0 5 >"$d/u"; drawn 5 >"$d/l"; expect fail "an arrow closing in over five steps only"
# Away from the figure but toward (0, 0): a check keyed by the state line's
# first field finds no figure there and takes this for closing in.
arrow 96 96 -1 -1 8 >"$d/u"; drawn 8 >"$d/l"; expect fail "an arrow flying away from the figure"
arrow 90 92 0 -1 8 >"$d/u"; drawn 8 >"$d/l"; expect fail "an arrow flying past at one distance"
arrow 108 100 -1 0 7 >"$d/u"; drawn 2 >"$d/l"; expect fail "an arrow drawn in two of its seven steps"
arrow 108 100 -1 0 7 >"$d/u"; { drawn 7; echo "frame 11"; echo "DrawImage cel:arrow#0 1 2"; } >"$d/l"
expect fail "an arrow drawn in a step without one"
echo "ArrowNearsCheck: ok"
