#!/bin/sh
# A hired mercenary killed and resurrected in a real run: the server script
# kills it, its owner's client hears 0x9B with the resurrection's cost, and
# the resurrection asked at the seller takes exactly that gold and answers 5
# with the same unit, which stands again (no longer in a death mode).
# usage: MercResurrectCheck.sh VQPLAY VQDATA VQSRV SCRIPTS
set -eu
play="$1"; vqdata="$2"; vqsrv="$3"; s="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "MercResurrectCheck: $*" >&2; exit 1; }

mkdir -p "$VHARUNE2_ROOT/data/save"
"$vqsrv" "$d/k" char new --class 0 --name Raiser --gold 5000 --expansion --out "$VHARUNE2_ROOT/data/save/Raiser.vqs" >/dev/null ||
  fail "no character with gold was made"
cd "$d"
"$play" "$d/k" run --seed 7 --name Raiser --frames 600 --script "$s/merc-resurrect.txt" \
  --requests "$s/merc-resurrect.req" --server-script "$s/merc-resurrect.srv" --trace t --server-trace u \
  --log l --units n --shop g 2>err || fail "the run did not exit 0: $(tail -3 err)"

# le HEX: the little-endian number of the hex bytes.
le() { awk -v h="$1" 'BEGIN { v = 0; for (k = length(h) - 1; k >= 1; k -= 2)
  v = v * 256 + (index("0123456789abcdef", substr(h, k, 1)) - 1) * 16 + index("0123456789abcdef", substr(h, k + 1, 1)) - 1
  print v }'; }
# 0x2A answers of result 5: STEP and the unit's id.
answers=$(awk '$2 == "s2c" && $3 == "2a" && substr($4, 5, 2) == "05" { print $1, substr($4, 15, 8) }' t)
[ "$(echo "$answers" | grep -c .)" -eq 2 ] || fail "not a hire and a resurrection answered 5: $answers; $(grep request l)"
merc=$(le "$(echo "$answers" | awk 'NR == 1 { print $2 }')")
again=$(le "$(echo "$answers" | awk 'NR == 2 { print $2 }')")
# The game step the resurrection was asked at (the trace counts otherwise).
raised=$(awk '$2 == "request" && $4 == "resurrect" { print $3; exit }' l)
[ "$merc" = "$again" ] || fail "the resurrection answered unit $again, the hire $merc"
grep -q "server kill merc.*killed $merc$" l || fail "the server script did not kill $merc: $(grep 'server' l)"
# 0x9B: the mercenary's name word, then the cost.
cost=$(awk '$2 == "s2c" && $3 == "9b" && substr($4, 3, 4) != "ffff" { print substr($4, 7, 8); exit }' t)
[ -n "$cost" ] || fail "no death message with a cost reached the client"
cost=$(le "$cost")
[ "$cost" -gt 0 ] || fail "the death message names no cost"
# The server's carried gold just before the request and once answered.
before=$(awk -v at="$raised" '$2 == "gold" && $1 < at { g = $8 } END { print g }' g)
after=$(awk -v at="$raised" '$2 == "gold" && $1 >= at { g = $8 } $2 == "gold" && $1 > at + 25 { exit } END { print g }' g)
[ $((before - after)) -eq "$cost" ] || fail "the resurrection took $((before - after)) gold, the cost is $cost"
# After the answer the mercenary is listed in a mode other than death (0) and dead (12).
awk -v id="$merc" -v at="$raised" '$2 == "monster" && $3 == id && $1 > at + 5 && $7 != 0 && $7 != 12 { f = 1 }
  END { exit !f }' n || fail "mercenary $merc does not stand again"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "MercResurrectCheck: mercenary $merc raised for $cost gold"
