#!/bin/sh
# The shop in a real run: the player walks up to the town's seller, opens its
# shop by clicks, sells the start spear in sell mode with the confirm dialog
# and buys a potion back. The shop lines show the panel browsing (mode 1),
# then the confirm, the wait and the shop again (states 4, 5, 3); gold rises
# by the sale price and falls by the purchase price on both sides, which
# agree once each verdict has come; the spear joins the seller's stock; both
# traces agree; the first picture shows the stock grid with its tabs beside
# the inventory. The seller's topics (TOPICS, a script through Talk, gossip,
# a topic, Back and Leave) open, speak and end the interaction.
# usage: ShopRoadCheck.sh VQPLAY VQDATA SCRIPT TOPICS
set -eu
play="$1"; vqdata="$2"; script="$3"; topics="$4"
here=$(dirname "$0")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "ShopRoadCheck: $*" >&2; exit 1; }

"$play" "$d/k" run --seed 7 --script "$script" --frames 900 --shop "$d/s.txt" --items "$d/i.txt" \
  --trace "$d/t.tsv" --server-trace "$d/u.tsv" --png-at 300:"$d/shop.png" --png-at 600:"$d/sold.png" \
  2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

# Browsing, then the sale's confirm, wait and the shop again.
states=$(awk '$2 == "shop" && $4 != last { printf "%s/%s ", $4, $6; last = $4 }' "$d/s.txt")
case "$states" in
  *"3/1 "*"4/5 5/6 3/3 "*) ;;
  *) fail "the shop's states and modes went \"$states\"" ;;
esac

# Gold on each side: the distinct values in order, up by the sale, down by the
# purchase; every step where the sides differ is followed by one where they
# agree, and they agree at the end.
awk '$2 == "gold" {
    c = $4; s = $8
    if (!seen || c != lc) { cs = cs " " c; lc = c }
    if (!seen || s != ls) { ss = ss " " s; ls = s }
    seen = 1
    apart = c != s
  }
  END {
    if (apart) { print "the sides end apart"; exit 1 }
    if (cs != ss) { print "client gold went" cs ", the server\047s" ss; exit 1 }
    n = split(cs, g, " ")
    if (n != 3 || g[2] <= g[1] || g[3] >= g[2]) { print "gold went" cs; exit 1 }
  }' "$d/s.txt" >"$d/why" || fail "$(cat "$d/why")"

# The sold spear joins the stock: one more spear in the last listing.
spears() { awk -v at="$1" '$2 == "npcitem" { if ($1 != step) { step = $1; n[step] = 0; order[++k] = step }
    if ($5 == "spr") n[step]++ }
  END { print n[order[at == "first" ? 1 : k]] + 0 }' "$d/s.txt"; }
[ "$(spears last)" -eq $(( $(spears first) + 1 )) ] || fail "the spear did not join the seller's stock"

[ "$("$play" compare "$d/t.tsv" "$d/u.tsv" | cut -d' ' -f1)" = equal ] || fail "the traces differ"

# The first picture: the seller's grid holds stock (the items' blue), its tab
# strip is drawn, and the inventory stands at the right.
pixels() { python3 "$here/FramePixels.py" "$d/shop.png" "$@"; }
[ "$(pixels 16 64 306 180 5674c3 8)" -gt 1000 ] || fail "shop.png shows no stock in the seller's grid"
[ "$(pixels 0 0 320 32 785937 16)" -gt 500 ] || fail "shop.png shows no tabs"
[ "$(pixels 336 258 626 374 5674c3 8)" -gt 500 ] || fail "shop.png shows no inventory beside the shop"

rm -rf "$VHARUNE2_ROOT"
"$play" "$d/k" run --seed 7 --script "$topics" --frames 900 --log "$d/l.txt" 2>"$d/err" ||
  fail "the topics run did not exit 0: $(head -3 "$d/err")"
talk=$(awk '$2 == "talk" && $3 == "topics" && !t { t = 1; printf "topics " }
  t && $2 == "talk" && $3 == "speech" && !s { s = 1; printf "speech " }
  $2 == "npc" && $3 == "state" { last = $4 } END { printf "end%s", last }' "$d/l.txt")
[ "$talk" = "topics speech end0" ] || fail "the topics run went \"$talk\""
echo "ShopRoadCheck: ok"
