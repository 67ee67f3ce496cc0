#!/bin/sh
# The first quest's task in a real run, from a character made new: clicks on
# the quest giver open its menu, its news speech plays to the end, and the
# server moves quest 1 from state 1 to 2; the client hears of it by 0x5D; the
# quest log opened by its key shows act 1's page; at the last step both sides
# hold the same status for every quest index, and the traces agree.
# usage: QuestRoadCheck.sh VQPLAY VQDATA VQSRV SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; vqsrv="$3"; script=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "QuestRoadCheck: $*" >&2; exit 1; }

mkdir -p "$VHARUNE2_ROOT/data/save"
"$vqsrv" "$d/k" char new --class 0 --name Hero --act 0 --expansion --out "$VHARUNE2_ROOT/data/save/Hero.vqs" >/dev/null ||
  fail "vqsrv char new failed"
cd "$d"
# The picture while the log is open: the step of the script's Q key.
q=$(awk '$1 == "at" && $3 == "key" && $4 == 81 { print int($2 / 40) + 12; exit }' "$script")
[ -n "$q" ] || fail "the script never presses Q"
"$play" "$d/k" run --seed 7 --script "$script" --frames 800 --trace t --server-trace u --quests q --log l \
  --png-at "$q:log.png" 2>err || fail "the run did not exit 0: $(tail -3 err)"

# The server's states of quest 1 in the order they came.
states=$(awk '$2 == "server" && $3 == "quest" && $4 == 1 && $6 != last { printf "%s ", $6; last = $6 }' q)
[ "$states" = "1 2 " ] || fail "quest 1 went through states \"$states\", not 1 2: $(grep ' quest 1 ' q)"
told=$(awk '$2 == "server" && $3 == "quest" && $4 == 1 && $6 == 2 { print $1; exit }' q)
# The 0x5D of quest 1 that follows, on the client.
awk -v s="$told" '$1 >= s && $2 == "client" && $3 == "quest" && $4 == 1 { f = 1 } END { exit !f }' q ||
  fail "no 0x5D of quest 1 reached the client after step $told"
# The talk's end showed the task (shown state 1), and the log's request
# brought it to the client.
grep -q ' server quest 1 state 2 shown 1 ' q || fail "the task was never shown: $(grep ' quest 1 ' q)"
grep -q '^end client status 1 1$' q || fail "the client's log does not hold the task: $(grep 'status 1 ' q)"
grep -q ' server flags ' q || fail "no server flags line"
grep -q ' client states ' q || fail "the client never got 0x52"

agree=$("$play" quest-compare q) || fail "the end lines disagree: $agree"
[ "$agree" = "agree 41" ] || fail "quest-compare printed $agree"
equal=$("$play" compare t u) || fail "the traces differ: $equal"

# A client status changed by hand is the first index quest-compare names.
awk '$1 == "end" && $2 == "client" && $4 == 1 { $5 = $5 + 1 } { print }' q >q2
set +e
why=$("$play" quest-compare q2); status=$?
set -e
[ "$status" = 2 ] || fail "a changed status gave exit $status"
case "$why" in "index 1 server "*) ;; *) fail "a changed status printed \"$why\"" ;; esac

grep -q ' questlog act 0 entries 6$' l || fail "the log never showed act 1's six quests: $(grep questlog l)"
[ -s log.png ] || fail "no picture of the log"
[ -z "${VQ_KEEP_PNG:-}" ] || cp log.png "$VQ_KEEP_PNG"
echo "QuestRoadCheck: $equal, $agree"
