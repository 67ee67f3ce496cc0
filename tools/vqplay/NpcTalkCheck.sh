#!/bin/sh
# A talk with the town's seller in a real run: the click reaches the server
# (0x13), its interaction (0x28) is answered (0x2F); a new character first
# hears the seller's greeting and task, which keys skip before the menu opens;
# Talk opens the topics,
# whose Introduction plays the seller's speech in its box at the top of the
# screen, which ends by itself after about 2.5 s; the topics come back,
# Escape returns to the menu and Leave ends the interaction (0x30).
# usage: NpcTalkCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "NpcTalkCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 4242 --script "$script" --frames 900 --log "$d/l.txt" --trace "$d/t.tsv" \
  --renderer rec --draw-log "$d/d.txt" 2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

# The messages in order; the seller's id from the client's 0x2F.
npc=$(awk '$2 == "c2s" && $3 == "2f" { print substr($4, 11, 8); exit }' "$d/t.tsv")
[ -n "$npc" ] || fail "no 0x2F"
talk=$(awk -v n="$npc" '
  $2 == "c2s" && $3 == "13" && substr($4, 11, 8) == n { asked = 1; next }
  asked && $2 == "s2c" && $3 == "28" && substr($4, 5, 8) == n { started = 1; next }
  started && $2 == "c2s" && $3 == "2f" { answered = 1; next }
  answered && $2 == "c2s" && $3 == "30" && $4 == "3001000000" n { print "ended"; exit }' "$d/t.tsv")
[ "$talk" = ended ] || fail "no 0x13, 0x28, 0x2F and 0x30 01000000 $npc in order"

# The interaction's states and the speech in order.
steps=$(awk '$2 == "npc" && $3 == "state" { s = "npc" $4 } $2 == "speech" { s = $3 ($6 != "" ? $6 : "") }
  s != "" && s != last { printf "%s ", s; last = s } { s = "" }' "$d/l.txt")
case "$steps" in
  "start end1 start end1 npc1 start end0 npc0 "*) ;;
  *) fail "states and speech went \"$steps\"" ;;
esac
grep -q ' talk topics ' "$d/l.txt" || fail "the topics never opened"
grep -q ' talk speech 1[1-3]$' "$d/l.txt" || fail "no introduction was spoken"

# The introduction's 325 x 122 box at the top (the last run of frames with
# the box; the skipped speeches stood before it): drawn for about 2.5 s of
# frames (25 a second) with its lines.
awk '$1 == "frame" { f = $2; next }
  /^DrawFilledRect 157 7 482 129 / { if (!box[f]) { if (f != lastbox + 1) first = f; lastbox = f } box[f] = 1 }
  /^DrawImageRecolored/ { glyphs[f]++ }
  END {
    for (f in box) { if (f + 0 < first) continue; n++; if (glyphs[f] >= 5) lined++ }
    if (n < 50 || n > 75) { print "the speech box stood " n + 0 " frames"; bad = 1 }
    # The last frames show only the last line leaving the band.
    if (lined * 4 < n * 3) { print "only " lined + 0 " of " n + 0 " frames drew the speech lines"; bad = 1 }
    exit bad
  }' "$d/d.txt" >"$d/why" || fail "$(head -5 "$d/why")"
# The menu: the seller's name in colour 4 above Talk, Trade and Leave.
awk '$1 == "text" { sub(/^"/, "", $5) }
  $1 == "text" && $4 == 4 && $5 == "Orla" { name = $3 }
  $1 == "text" && $5 == "Talk\"" { talk = $3 } $1 == "text" && $5 == "Trade\"" { trade = $3 }
  $1 == "text" && $5 == "Leave\"" { leave = $3 }
  END { exit !(name != "" && talk != "" && name < talk && talk < trade && trade < leave) }' "$d/d.txt" ||
  fail "the menu does not show the seller's name above Talk, Trade and Leave"
echo "NpcTalkCheck: ok"
