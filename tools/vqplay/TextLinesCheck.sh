#!/bin/sh
# The message log in a real run: each M toggles UI state 24 and Escape closes
# it; while it is open every drawn frame draws the list's scroll bar
# (menu\textslid), its texts, its title "Message Log" in colour 4 and its
# "Close", and no frame draws them while it is closed. The server's event of
# the player's own join reaches the run once, as the empty line.
# usage: TextLinesCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "TextLinesCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 4242 --script "$script" --frames 600 --log "$d/l.txt" --ui "$d/u.txt" \
  --renderer rec --draw-log "$d/d.txt" 2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

# The log's openings and closings, in step order.
turns=$(awk '{ open = ($3 ~ /(^|,)24(,|$)/) } open != was { printf "%s ", open ? "open" : "closed"; was = open }' \
  was=0 "$d/u.txt")
[ "$turns" = "open closed open closed " ] || fail "UI state 24 went \"$turns\""

joins=$(grep -c '^[0-9]* message [0-9]* ""$' "$d/l.txt" || true)
[ "$joins" = 1 ] || fail "the own join arrived as $joins empty message lines, not 1"

# Per drawn frame: the scroll bar drawn or not, against the state of its step.
awk 'FNR == NR { open[$1] = ($3 ~ /(^|,)24(,|$)/); next }
  $1 == "frame" { step = $2; seen[step] = 1; next }
  /textslid/ { slid[step] = 1; if (/textslid#9 /) up[step] = 1 }
  /DrawImageRecolored/ { glyphs[step]++ }
  /^text .* 4 "Message Log"$/ { title[step] = 1 }
  /^text .* "Close"$/ { closing[step] = 1 }
  END {
    for (s in seen) {
      if (!(s in open)) continue
      if (open[s] && !slid[s]) { print "step " s " open without the scroll bar"; bad = 1 }
      if (!open[s] && slid[s]) { print "step " s " closed with the scroll bar"; bad = 1 }
      if (open[s] != (title[s] && closing[s])) { print "step " s " open " open[s] " with title " title[s] + 0 " and Close " closing[s] + 0; bad = 1 }
      if (open[s]) { n++; if (glyphs[s] < 10) { print "step " s " open with " glyphs[s] + 0 " glyphs"; bad = 1 } }
    }
    if (n == 0) { print "no step drew the open log"; bad = 1 }
    exit bad
  }' "$d/u.txt" "$d/d.txt" >"$d/why" || fail "$(head -5 "$d/why")"
echo "TextLinesCheck: ok"
