#!/bin/sh
# The probe's runs: the session's state path and first and last messages, two
# equal runs, the delayed in-process mode, a refused in-process start, an
# option that names no interface, and a refused act of the game program.
# usage: PlayCheck.sh VQPLAY VQDATA GAME
set -eu
play="$1"; vqdata="$2"; game="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "PlayCheck: $*" >&2; exit 1; }

"$play" "$d/data" run --seed 7 --name Hero --frames 100 --log "$d/s.log" --trace "$d/t.tsv" 2>/dev/null ||
  fail "the run did not exit 0"
states=$(awk '$2 == "state" { printf "%s ", $3 }' "$d/s.log")
[ "$states" = "3 5 2 6 4 1 " ] || fail "states $states"
grep -q '^0 server started mode 1$' "$d/s.log" || fail "no server started mode 1"
grep -q ' exit mode 0$' "$d/s.log" || fail "no exit mode 0"
first=$(awk '$2 == "c2s" { print $4; exit }' "$d/t.tsv")
[ "${#first}" -eq 92 ] || fail "the first c2s message is not 46 bytes"
case "$first" in 67*) ;; *) fail "the first c2s message is not 0x67" ;; esac
kind=$(echo "$first" | cut -c35-36); hero=$(echo "$first" | cut -c43-50)
difficulty=$(echo "$first" | cut -c41-42); flags=$(echo "$first" | cut -c79-86)
[ "$kind" = 03 ] && [ "$hero" = 4865726f ] && [ "$difficulty" = 00 ] && [ "$flags" = 04001000 ] ||
  fail "0x67 fields: kind $kind name $hero difficulty $difficulty flags $flags"
last=$(awk '$2 == "c2s" { m = $3 " " $4 } END { print m }' "$d/t.tsv")
[ "$last" = "69 69" ] || fail "the last c2s message is $last"

"$play" "$d/data" run --seed 7 --name Hero --frames 100 --log "$d/s2.log" --trace "$d/t2.tsv" 2>/dev/null
cmp -s "$d/s.log" "$d/s2.log" && cmp -s "$d/t.tsv" "$d/t2.tsv" || fail "two runs differ"

"$play" "$d/data" run --gametype 1 --frames 100 --log "$d/g.log" --trace "$d/g.tsv" 2>/dev/null
grep -q ' server started mode 2$' "$d/g.log" || fail "no server started mode 2"
kind=$(awk '$2 == "c2s" { print substr($4, 35, 2); exit }' "$d/g.tsv")
[ "$kind" = 00 ] || fail "game type 1 sends kind $kind"

"$play" "$d/data" run --refuse-local-start --frames 100 --log "$d/r.log" 2>/dev/null || fail "the refused run"
grep -q ' end code 6$' "$d/r.log" || fail "no end code 6"

"$play" "$d/data" run --seed 7 --name Hero --frames 100 --log "$d/c.log" --trace "$d/c.tsv" -- -comint 4096 2>/dev/null
cmp -s "$d/s.log" "$d/c.log" && cmp -s "$d/t.tsv" "$d/c.tsv" || fail "-comint changed the run"

VHARUNE2_INSTALL_DIR="$d/data" VQ_HEADLESS=1 VQ_TEST_CLOCK=1 "$game" -expand -w -act 6 2>"$d/act.err" &&
  fail "-act 6 exited 0"
grep -q "ACT 6 is no act" "$d/act.err" || fail "no refusal on standard error"
echo "PlayCheck: all runs as expected"
