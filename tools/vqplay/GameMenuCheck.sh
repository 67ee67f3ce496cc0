#!/bin/sh
# The game menu in a real run over the expansion's kit, by the keys and the
# drag of game-menu.txt: Escape opens the game menu on its last item, the
# options, sound and video menus open in turn, the "Sound" slider dragged to
# position 10 halves the volume of the next interface sound, "Resolution"
# switches the screen to 640 x 480 and back to 800 x 600 with the control
# panel moved to the new bottom, and "Exit" leaves the game. The run's --ui
# and --sound lines are the same on a second run.
# usage: GameMenuCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
"$vqdata" make "$d/k" --expansion >/dev/null
fail() { echo "GameMenuCheck: $*" >&2; exit 1; }
run() {
  VHARUNE2_ROOT="$d/root$1" "$play" "$d/k" run --frames 600 --script "$script" --ui "$d/u$1.txt" \
    --sound "$d/s$1.txt" --log "$d/l$1.txt" 2>"$d/err" || fail "run $1 did not exit 0: $(head -3 "$d/err")"
}
run 1

# The menus and their selected items as they changed (the step number left out).
seen=$(awk '{ $1 = ""; if ($0 != last) { print $7 ":" $9 ":" $11 ":" $13; last = $0 } }' "$d/u1.txt" | tr '\n' ' ')
want="-1:-1:800x600:551 0:2:800x600:551 0:1:800x600:551 0:0:800x600:551 1:4:800x600:551 1:0:800x600:551 \
2:7:800x600:551 2:1:800x600:551"
case "$seen" in
  "$want"*) ;;
  *) fail "the menus went \"$seen\"" ;;
esac
echo "$seen" | grep -q "3:1:640x480:431 3:1:800x600:551 3:7:800x600:551 1:4:800x600:551 0:2:800x600:551 0:1:800x600:551" ||
  fail "the video menu's resolution went \"$seen\""
grep -q " ending\$" "$d/l1.txt" || fail "Exit did not end the game"

# The interface sounds' volumes: the one after the drag is half the one before.
vols=$(awk '$2 == "start" && ($3 == 1 || $3 == 2) { print $11 }' "$d/s1.txt" | uniq | tr '\n' ' ')
set -- $vols
[ $# -eq 2 ] || fail "the interface sounds' volumes went \"$vols\""
[ "$2" -eq $(( $1 / 2 )) ] || [ "$2" -eq $(( $1 / 2 - 1 )) ] || fail "the volume went from $1 to $2, not to half"

# The same input gives the same lines.
run 2
cmp -s "$d/u1.txt" "$d/u2.txt" || fail "the --ui lines differ between two runs"
cmp -s "$d/s1.txt" "$d/s2.txt" || fail "the --sound lines differ between two runs"
echo "GameMenuCheck: ok ($seen; volumes $vols)"
