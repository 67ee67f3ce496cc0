#!/bin/sh
# Quest states of both sides in a real run, from a character made by "vqsrv
# char new". probe: Q opens the quest log (its 0x40 brings 0x52) on act 1's
# page; the run writes the server's records and the player's flags, the
# client's 0x52 and 0x28; at the last step both sides hold the same status
# for every quest index, a status changed by hand is the index quest-compare
# names, and the traces agree. task: besides, clicks on the first quest's
# giver play its news, the server moves quest 1 from state 1 to 2, the talk's
# end shows it (0x5D on the client), and the log holds it.
# usage: QuestRoadCheck.sh probe|task VQPLAY VQDATA VQSRV SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
mode="$1"; play=$(absolute "$2"); vqdata="$3"; vqsrv="$4"; script=$(absolute "$5")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "QuestRoadCheck: $*" >&2; exit 1; }

mkdir -p "$VHARUNE2_ROOT/data/save"
"$vqsrv" "$d/k" char new --class 0 --name Hero --act 0 --expansion --out "$VHARUNE2_ROOT/data/save/Hero.vqs" >/dev/null ||
  fail "vqsrv char new failed"
cd "$d"
# The picture while the log is open: a little after the script's first Q key.
q=$(awk '$1 == "at" && $3 == "key" && $4 == 81 { print int($2 / 40) + 12; exit }' "$script")
[ -n "$q" ] || fail "the script never presses Q"
"$play" "$d/k" run --seed 7 --script "$script" --frames 800 --trace t --server-trace u --quests q --log l \
  --png-at "$q:log.png" 2>err || fail "the run did not exit 0: $(tail -3 err)"

grep -q '^1 server quest 1 state 1 shown 0 avail 1$' q || fail "no first record line of quest 1: $(grep ' quest 1 ' q)"
grep -q ' server flags ' q || fail "no server flags line"
grep -q ' client record ' q || fail "the client never got 0x28"
grep -q ' client states ' q || fail "the client never got 0x52"
[ "$(grep -c '^end server status ' q)" = 41 ] && [ "$(grep -c '^end client status ' q)" = 41 ] ||
  fail "not 41 end lines a side"

if [ "$mode" = task ]; then
  # The server's states of quest 1 in the order they came.
  states=$(awk '$2 == "server" && $3 == "quest" && $4 == 1 && $6 != last { printf "%s ", $6; last = $6 }' q)
  [ "$states" = "1 2 " ] || fail "quest 1 went through states \"$states\", not 1 2: $(grep ' quest 1 ' q)"
  told=$(awk '$2 == "server" && $3 == "quest" && $4 == 1 && $6 == 2 { print $1; exit }' q)
  awk -v s="$told" '$1 >= s && $2 == "client" && $3 == "quest" && $4 == 1 { f = 1 } END { exit !f }' q ||
    fail "no 0x5D of quest 1 reached the client after step $told"
  grep -q ' server quest 1 state 2 shown 1 ' q || fail "the task was never shown: $(grep ' quest 1 ' q)"
  grep -q '^end client status 1 1$' q || fail "the client's log does not hold the task: $(grep 'status 1 ' q)"
fi

agree=$("$play" quest-compare q) || fail "the end lines disagree: $agree"
[ "$agree" = "agree 41" ] || fail "quest-compare printed $agree"
equal=$("$play" compare t u) || fail "the traces differ: $equal"

# A client status changed by hand is the first index quest-compare names.
awk '$1 == "end" && $2 == "client" && $4 == 3 { $5 = $5 + 1 } { print }' q >q2
set +e
why=$("$play" quest-compare q2); status=$?
set -e
[ "$status" = 2 ] || fail "a changed status gave exit $status"
case "$why" in "index 3 server "*) ;; *) fail "a changed status printed \"$why\"" ;; esac
grep -v '^end client' q >q3
set +e
"$play" quest-compare q3 2>/dev/null; status=$?
set -e
[ "$status" = 1 ] || fail "a file without the client's end lines gave exit $status"

grep -q ' questlog act 0 entries 6$' l || fail "the log never showed act 1's six quests: $(grep questlog l)"
[ -s log.png ] || fail "no picture of the log"
[ -z "${VQ_KEEP_PNG:-}" ] || cp log.png "$VQ_KEEP_PNG"
echo "QuestRoadCheck: $equal, $agree"
