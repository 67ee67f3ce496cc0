#!/bin/sh
# Random clicks in the town stay in step with the in-process server: for each
# seed a script of moves, left and right presses of random length and Shift
# and Ctrl held around some of them is made, the game runs it with
# --check-sync, and every run must end with sync_mismatch=0 and a daily log
# without a server message dropped for want of the controlled unit.
# usage: ClickSyncCheck.sh VQPLAY VQDATA FIRST-SEED COUNT
set -eu
play="$1"; vqdata="$2"; first="$3"; count="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
VHARUNE2_ROOT="$d/make" "$vqdata" make "$d/data" >/dev/null
fail() { echo "ClickSyncCheck: $*" >&2; exit 1; }

# One script a seed: 40 clicks about a second apart, anywhere above the
# control bar of the 640 x 480 view.
script() {
  awk -v seed="$1" 'BEGIN {
    srand(seed)
    t = 1000
    for (i = 0; i < 40; i++) {
      t += 100 + int(rand() * 800)
      printf "at %d move %d %d\n", t, 20 + int(rand() * 600), 20 + int(rand() * 400)
      shift = rand() < 0.3; ctrl = rand() < 0.3; right = rand() < 0.4
      if (shift) printf "at %d key 16\n", t
      if (ctrl) printf "at %d key 17\n", t
      hold = 30 + int(rand() * 1470)
      printf "at %d %s\n", t + 1, right ? "rdown" : "ldown"
      printf "at %d %s\n", t + 1 + hold, right ? "rup" : "lup"
      if (shift) printf "at %d keyup 16\n", t + 2 + hold
      if (ctrl) printf "at %d keyup 17\n", t + 2 + hold
      t += hold
    }
  }'
}

seed="$first"
last=$((first + count))
while [ "$seed" -lt "$last" ]; do
  export VHARUNE2_ROOT="$d/root$seed"
  script "$seed" > "$d/s.txt"
  status=0
  "$play" "$d/data" run --seed "$seed" --frames 900 --script "$d/s.txt" --check-sync --log "$d/a.log" \
    2>"$d/err" || status=$?
  summary=$(tail -1 "$d/a.log")
  [ "$status" -eq 0 ] || fail "seed $seed: exit $status, $summary: $(grep ' sync ' "$d/a.log" | head -3)"
  case "$summary" in *sync_mismatch=0) ;; *) fail "seed $seed: $summary" ;; esac
  if grep -rq 'without a controlled' "$VHARUNE2_ROOT/state" 2>/dev/null; then
    fail "seed $seed: $(grep -rh 'without a controlled' "$VHARUNE2_ROOT/state" | head -1)"
  fi
  rm -rf "$VHARUNE2_ROOT"
  seed=$((seed + 1))
done
echo "ClickSyncCheck: $count runs from seed $first in step"
