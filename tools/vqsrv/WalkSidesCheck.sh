#!/bin/sh
# The server's walk and the world tool's walk end on the same square: the
# walk soak's counted walks (each to a square the search reaches) are walked
# again by "vqworld walk --side server" from the same start in the same act,
# and each ends where the server's walker ended, on the clicked square.
# Usage: WalkSidesCheck.sh VQSRV VQDATA VQWORLD COUNT
set -eu
vqsrv=$1
vqdata=$2
vqworld=$3
count=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
cd "$work"
"$vqsrv" data walk-soak --seed 7 --count "$count" --log walks >soak 2>err || { cat soak err; exit 1; }
seed=$(awk '$1 == "mapseed" { print $2 }' walks)
fails=0
n=0
while read -r kind x y to tx ty ended ex ey; do
  [ "$kind" = walk ] || continue
  n=$((n + 1))
  if [ "$ex $ey" != "$tx $ty" ]; then
    echo "walk $n: the server ended at $ex $ey, not on $tx $ty"
    fails=1
  fi
  "$vqworld" data walk --side server --level 1 --seed "$seed" --from "$x,$y" --to "$tx,$ty" --frames 1000 >w 2>err || true
  last=$(grep '^frame' w | tail -n 1 | awk '{ print $3 " " $4 }')
  if [ "$(tail -n 1 w)" != reached ] || [ "$last" != "$tx $ty" ]; then
    echo "walk $n from $x $y to $tx $ty: the world tool ended at ${last:-its start} ($(tail -n 1 w))"
    fails=1
  fi
done <walks
[ "$n" -eq "$count" ] || { echo "$n walks logged, not $count"; fails=1; }
[ "$fails" -eq 0 ] && echo "$n walks end alike"
exit "$fails"
