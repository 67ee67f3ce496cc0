#!/bin/sh
# The cube soak: the kit's recipes are met and every transmutation leaves what
# the model of the recipes says, each item in one place, over two seeds.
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
for seed in 1 2; do
  "$vqsrv" "$work/s" cube-soak --seed $seed --ops 3000 >"$work/soak" 2>"$work/err" ||
    { fail "soak $seed: exit $?"; cat "$work/err"; }
  grep -q '"mismatches": 0}' "$work/soak" || fail "soak $seed: $(cat "$work/soak")"
  grep -q '"made": 0,' "$work/soak" && fail "soak $seed made nothing: $(cat "$work/soak")"
done
if "$vqsrv" "$work/s" cube-soak --seed 1 2>/dev/null; then fail "a soak without --ops ran"; fi
exit $fails
