#!/bin/sh
# The cube probe and soak: three healing potions make one mana potion, one
# item too many makes nothing; the soak's transmutations leave what the model
# of the kit's recipes says, each item in one place, over two seeds.
# Usage: CubeCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/s" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }
printf 'player Ann\nput hp1\nput hp1\nput hp1\ntransmute\nput hp1\nput hp1\nput hp1\ntransmute\ncheck\n' |
  "$vqsrv" "$work/s" cube --date 5-12-3 >"$work/probe" 2>"$work/err" || { fail "probe: exit $?"; cat "$work/err"; }
[ "$(grep -c '^made 1$' "$work/probe")" = 1 ] || fail "probe: $(tr '\n' ' ' <"$work/probe")"
[ "$(grep -c '^made 0$' "$work/probe")" = 1 ] || fail "probe: $(tr '\n' ' ' <"$work/probe")"
[ "$(sed -n '/^made 1$/{n;p}' "$work/probe" | cut -d' ' -f3)" = mp1 ] || fail "probe: no mp1"
grep -q '^items 5 in one place$' "$work/probe" || fail "probe check: $(tail -1 "$work/probe")"
if "$vqsrv" "$work/s" cube --date 32-1-1 </dev/null 2>/dev/null; then fail "day 32 was taken"; fi
for seed in 1 2; do
  "$vqsrv" "$work/s" cube-soak --seed $seed --ops 3000 >"$work/soak" 2>"$work/err" ||
    { fail "soak $seed: exit $?"; cat "$work/err"; }
  grep -q '"mismatches": 0}' "$work/soak" || fail "soak $seed: $(cat "$work/soak")"
  grep -q '"made": 0,' "$work/soak" && fail "soak $seed made nothing: $(cat "$work/soak")"
done
if "$vqsrv" "$work/s" cube-soak --seed 1 2>/dev/null; then fail "a soak without --ops ran"; fi
exit $fails
