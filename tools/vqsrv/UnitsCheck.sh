#!/bin/sh
# The units subcommand against known answers: ids per type, the wrap that
# skips a live id, given ids, lookups, seeds drawn from the game seed, the
# run order of timed events and the arena scores of kills; and the event
# soak, twice, with equal dumps. Usage: UnitsCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0

check() {  # name: the answers to $work/in equal $work/want
  "$vqsrv" "$work/data" units <"$work/in" >"$work/got" 2>"$work/err" || { echo "$1: exit $?"; cat "$work/err"; fails=1; return; }
  if ! diff -u "$work/want" "$work/got" >"$work/diff"; then
    echo "$1: answers differ"; head -40 "$work/diff"; fails=1
  fi
}

# The game seed 1234 rolled four times (low x 0x6AC690C5 + high, low words);
# the game's NPC records take the first for their store seed.
seeds=$(awk 'BEGIN { l = 1234; h = 666; m = 1791398085
  for (i = 0; i < 4; i++) {
    # 64-bit product in two 32-bit halves: awk numbers hold 53 bits.
    ll = (l % 65536) * m; lh = int(l / 65536) * m
    lo = (ll % 4294967296 + (lh % 65536) * 65536 + h) % 4294967296
    printf "%.0f ", lo
    hi = int((ll + (lh % 65536) * 65536 + h) / 4294967296) + int(lh / 65536)
    l = lo; h = hi % 4294967296 } }')
set -- $seeds
shift
printf '%s\n' "unit 1 1 seed $1" "unit 4 1 seed $2 item $3" >"$work/want"
printf 'new 1 0\nnew 4 0\n' >"$work/in"; check seeds
check seeds-again

# Ids: per type from 1; past the last id a live 1 is skipped; a given id is
# kept and the counter goes on; type 6 and an item made without "at" are
# not found.
printf '%s\n' 'unit 0 1 seed 0' "unit 1 1 seed $1" ok "unit 1 4294967294 seed $2" "unit 1 2 seed $3" >"$work/want"
printf 'new 0 0 at 10 10 in town mode 1\nnew 1 0 at 12 10 in town mode 1\ncounter 1 4294967293\nnew 1 0 at 14 10 in town mode 1\nnew 1 0 at 16 10 in town mode 1\n' >"$work/in"
check ids
{ cat "$work/in"; printf 'new 1 0 at 18 10 in town mode 1 id 77\nnew 1 0 at 20 10 in town mode 1\nfind 6 1\nnew 4 0\nfind 4 1\nfind 1 77\n'; } >"$work/in2"
mv "$work/in2" "$work/in"
"$vqsrv" "$work/data" units <"$work/in" >"$work/got" 2>"$work/err" || { echo "ids: exit"; fails=1; }
sed -n '6p;7p;8p;10p;11p' "$work/got" | cut -d' ' -f1-3 >"$work/short"
printf '%s\n' 'unit 1 77' 'unit 1 3' none none 'found 1 77' >"$work/want"
diff -u "$work/want" "$work/short" || { echo "given ids: answers differ"; fails=1; }

# A missile's event runs before an object's of the same frame; an event due
# at f + 64 is skipped at f and runs at f + 64 (an object type without a
# handler reports its runs).
printf '%s\n' "unit 2 1 seed $1" "unit 3 1 seed $2" ok ok ok 'run 3 3 1 5 7 8' 'run 3 2 1 14 1 2' \
  'frame 3' \
  'run 67 2 1 14 0 0' 'frame 67' >"$work/want"
printf 'new 2 0 at 10 10 in town\nnew 3 0 at 12 10 in town\nevent 2 1 14 3 1 2\nevent 3 1 5 3 7 8\nevent 2 1 14 67 0 0\nframes 3\nframes 64\n' >"$work/in"
check events

# Players A and B: A kills B twice, then itself.
printf '%s\n' 'unit 0 1 seed 0' 'unit 0 2 seed 0' 'score 1 2' 'score 2 -1' 'score 1 4' 'score 2 -2' 'score 1 3' \
  'score 2 -2' >"$work/want"
printf 'new 0 0 at 10 10 in town mode 1\nnew 0 1 at 14 10 in town mode 1\nkill 0 1 0 2\nkill 0 1 0 2\nkill 0 1 0 1\n' >"$work/in"
check kills

# "in town" counts from the corner "town" names, wherever the act's layout
# put the town: the square given whole is placed as well; 10 10 itself lies
# in no town room; "in" names only the town.
printf 'town\n' >"$work/in"
set -- $("$vqsrv" "$work/data" units <"$work/in")  # town X Y W H
printf '%s\n' 'unit 0 1 seed 0' refused >"$work/want"
printf 'new 0 0 at %d %d mode 1\nnew 0 0 at 10 10 mode 1\n' $(($2 + 10)) $(($3 + 10)) >"$work/in"
check whole-squares
printf 'new 0 0 at 10 10 in 1\n' >"$work/in"
"$vqsrv" "$work/data" units <"$work/in" >/dev/null 2>"$work/err" && { echo "in 1 accepted"; fails=1; }
grep -q 'unknown option in' "$work/err" || { echo "in 1: $(cat "$work/err")"; fails=1; }

# A bad line stops the script with its number.
printf 'new 0 0\nnew 9 0\n' >"$work/in"
"$vqsrv" "$work/data" units <"$work/in" >/dev/null 2>"$work/err" && { echo "bad line accepted"; fails=1; }
grep -q '^vqsrv: line 2: ' "$work/err" || { echo "bad line: no line number"; cat "$work/err"; fails=1; }

# The event soak: no mismatch, and the same dump twice.
for n in 1 2; do
  "$vqsrv" "$work/data" event-soak --seed 5 --ops 20000 --dump "$work/dump$n" >"$work/soak$n" ||
    { echo "event soak: exit"; cat "$work/soak$n"; fails=1; }
done
grep -q '"mismatches": 0' "$work/soak1" || { echo "event soak: mismatches"; fails=1; }
cmp -s "$work/dump1" "$work/dump2" || { echo "event soak: dumps differ"; fails=1; }

exit $fails
