#!/bin/sh
# Stash gold by clicks in a real run: a saved character with 1,000 gold opens
# the town's stash (0x77 code 16), deposits 500 and withdraws 200 through the
# gold dialog; both sides agree on every step's gold, and the save she leaves
# holds 700 carried and 300 stashed, the sum unchanged. With REQUESTS, the
# same moves go through request lines instead of the clicks.
# usage: StashGoldCheck.sh VQPLAY VQDATA VQSRV SCRIPT SERVER-SCRIPT [REQUESTS]
set -eu
play="$1"; vqdata="$2"; vqsrv="$3"; script="$4"; srv="$5"; req="${6:-}"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "StashGoldCheck: $*" >&2; exit 1; }

mkdir -p "$VHARUNE2_ROOT/data/save"
save="$VHARUNE2_ROOT/data/save/Goldie.vqs"
"$vqsrv" "$d/k" char new --class 0 --name Goldie --gold 1000 --expansion --out "$save" >/dev/null ||
  fail "no character with gold was made"
"$play" "$d/k" run --seed 7 --name Goldie --script "$script" --server-script "$srv" --frames 300 \
  ${req:+--requests "$req" --log "$d/l"} --shop "$d/g.txt" --trace "$d/t.tsv" 2>"$d/err" || fail "the run did not exit 0: $(tail -3 "$d/err")"

grep -q 's2c 77 7710$' "$d/t.tsv" || fail "the server did not open the stash"
grep -q 'c2s 4f 4f14000000f401$' "$d/t.tsv" || fail "no deposit of 500: $(grep 'c2s 4f' "$d/t.tsv")"
grep -q 'c2s 4f 4f13000000c800$' "$d/t.tsv" || fail "no withdrawal of 200: $(grep 'c2s 4f' "$d/t.tsv")"
# The last step: client and server alike, 700 carried and 300 stashed.
tail -1 "$d/g.txt" | grep -q ' gold client 700 stash 300 server 700 300$' ||
  fail "the sides end with other gold: $(grep ' gold ' "$d/g.txt" | tail -1)"
"$vqsrv" "$d/k" char items "$save" >"$d/items" || fail "the save does not read: $(tail -1 "$d/items")"
grep -q '^gold 700 stash 300$' "$d/items" || fail "the save holds other gold: $(grep '^gold' "$d/items")"
echo "stash gold: 500 in, 200 out, 1000 in all"
