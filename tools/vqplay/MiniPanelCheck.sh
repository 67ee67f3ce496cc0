#!/bin/sh
# The mini panel's strip in a real run over the expansion's kit, by the
# clicks of mini-panel.txt: the character panel (2), the inventory (1), the
# skill tree (4), the automap (10), the message log (24), the quest log (15)
# and the game menu (9) open in that order, each from its own button.
# usage: MiniPanelCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" --expansion >/dev/null
fail() { echo "MiniPanelCheck: $*" >&2; exit 1; }
"$play" "$d/k" run --frames 480 --script "$script" --ui "$d/u.txt" 2>"$d/err" ||
  fail "the run did not exit 0: $(head -3 "$d/err")"
grep -q " screen 800x600 " "$d/u.txt" || fail "the run's screen is not 800 x 600: $(head -1 "$d/u.txt")"
# The strip's states as each opens.
opened=$(awk 'BEGIN { split("1 2 4 9 10 15 24", w, " "); for (i in w) strip[w[i]] = 1 }
  { n = split($3, s, ",")
    for (i = 1; i <= n; ++i) if ((s[i] in strip) && !(s[i] in was)) printf "%s ", s[i]
    delete was; for (i = 1; i <= n; ++i) was[s[i]] = 1 }' "$d/u.txt")
case "$opened" in
  "2 1 4 10 24 15 9 "*) ;;
  *) fail "the states opened in the order \"$opened\"" ;;
esac
echo "MiniPanelCheck: ok (opened $opened)"
