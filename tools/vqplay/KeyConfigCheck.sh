#!/bin/sh
# The key configuration in real runs over the expansion's kit: key-config.txt
# binds the inventory (command 1) to F5 in its second column from the game
# menu; the log names the new binding; a second run with the same root opens
# the inventory by F5 alone.
# usage: KeyConfigCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" --expansion >/dev/null
fail() { echo "KeyConfigCheck: $*" >&2; exit 1; }
"$play" "$d/k" run --frames 260 --script "$script" --ui "$d/u1.txt" --log "$d/l1.txt" 2>"$d/err" ||
  fail "the first run did not exit 0: $(head -3 "$d/err")"
grep -q " key 1 1 116\$" "$d/l1.txt" || fail "F5 was not bound to the inventory: $(grep ' key ' "$d/l1.txt" | tr '\n' ' ')"
awk '$3 ~ /(^|,)11(,|$)/ { found = 1 } END { exit !found }' "$d/u1.txt" || fail "the key configuration never opened"
printf 'at 3000 key 116\nat 3100 keyup 116\n' >"$d/f5.txt"
"$play" "$d/k" run --frames 120 --script "$d/f5.txt" --ui "$d/u2.txt" 2>"$d/err" ||
  fail "the second run did not exit 0: $(head -3 "$d/err")"
awk '$3 ~ /(^|,)1(,|$)/ { found = 1 } END { exit !found }' "$d/u2.txt" || fail "F5 did not open the inventory in the second run"
echo "KeyConfigCheck: ok"
