#!/bin/sh
# The quest log in a real run: Q opens it on the town's act, whose page lists
# the act's six quests, a click on the first tab keeps it open on that page,
# and Q closes it again; a picture is taken while it is open.
# usage: QuestLogCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "QuestLogCheck: $*" >&2; exit 1; }

# The step of the picture: between the tab's click and the closing key.
click=$(awk '$1 == "at" && $3 == "lup" { print int($2 / 40) + 10; exit }' "$script")
[ -n "$click" ] || fail "the script has no click"
"$play" "$d/k" run --seed 7 --script "$script" --frames 250 --log "$d/l.txt" --ui "$d/u.txt" \
  --png-at "$click:$d/quests.png" 2>"$d/err" || fail "the run did not exit 0: $(cat "$d/err")"

grep -q ' questlog act 0 entries 6$' "$d/l.txt" || fail "no page of act 1 with six entries: $(grep questlog "$d/l.txt")"
for q in 1 2 3 4 5 6; do
  grep -q " quest $q status [0-3]$" "$d/l.txt" || fail "quest $q was not drawn"
done
# The log (state 15) opens, stays open past the click and closes.
awk -v click="$click" '
  { open = index("," $3 ",", ",15,") > 0 }
  open && !first { first = $1 }
  first && !open && !closed { closed = $1 }
  END {
    if (!first) { print "the log never opened"; exit 1 }
    if (!closed) { print "the log never closed"; exit 1 }
    if (closed <= click) { print "the log closed at step " closed ", before the picture"; exit 1 }
  }' "$d/u.txt" >"$d/why" || fail "$(cat "$d/why")"
[ -s "$d/quests.png" ] || fail "no picture of the log"
[ -z "${VQ_KEEP_PNG:-}" ] || cp "$d/quests.png" "$VQ_KEEP_PNG"
