#!/bin/sh
# The fight bot over seeds: a new character runs m2-fight-bot.txt once a seed.
# A seed is alive when the figure is in neither its death nor its dead mode
# 30 s (750 game steps) after it first stands on level 21; each seed must
# kill at least one monster (a client monster in its death or dead mode) and
# keep the client's and the server's traces equal. At most MAXDEAD seeds may
# end with a dead figure.
# usage: FightBotCheck.sh VQPLAY VQDATA SCRIPT FIRST LAST MAXDEAD [LONG_LAST LONG_MAXDEAD]
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); first=$4; last=$5; maxdead=$6
# The long checks take the whole range when it is given.
if [ "${VQ_LONG:-}" = 1 ] && [ -n "${7:-}" ]; then last=$7; maxdead=$8; fi
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "FightBotCheck: $*" >&2; exit 1; }

dead=0
seed=$first
while [ "$seed" -le "$last" ]; do
  mkdir -p "$d/$seed"
  cd "$d/$seed"
  "$play" "$d/data" run --seed "$seed" --frames 1500 --script "$script" --state s --units m --trace t \
    --server-trace u --log l 2>err || fail "seed $seed: the run did not exit 0: $(tail -3 err)"
  # The first arrival's step (a state line a step), and the mode 750 steps later.
  fate=$(awk '$9 == 21 && !arrived { arrived = NR }
    arrived && NR == arrived + 750 { print ($3 == 0 || $3 == 17) ? "dead" : "alive"; exit }' s)
  [ -n "$fate" ] || fail "seed $seed: the figure did not stand 30 s on level 21: $(grep -c ' level 21 ' s || true) steps there"
  kills=$(awk '$2 == "monster" && ($7 == 0 || $7 == 12) { k[$3] = 1 } END { n = 0; for (i in k) n++; print n }' m)
  [ "$kills" -ge 1 ] || fail "seed $seed: no monster killed"
  "$play" compare t u >/dev/null || fail "seed $seed: the traces differ: $("$play" compare t u || true)"
  [ "$fate" = alive ] || dead=$((dead + 1))
  echo "FightBotCheck: seed $seed $fate 30 s after arrival, kills $kills"
  cd "$d"
  rm -rf "$d/$seed"
  seed=$((seed + 1))
done
[ "$dead" -le "$maxdead" ] || fail "$dead seeds of $first-$last dead 30 s after arrival (at most $maxdead)"
echo "FightBotCheck: seeds $first-$last, $dead dead"
