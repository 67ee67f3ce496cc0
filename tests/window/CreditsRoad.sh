#!/bin/sh
# The credits road in a real window under a virtual X display, on the test
# clock, by menu-credits.txt through SDL's event queue: the roll runs
# through, the log has the end and then the main menu with no input between,
# and the back button of a second visit returns at once. The kit's credits
# in single bytes and in either 16-bit order give byte-identical frames; an
# empty credits file leaves the main menu up with a log line.
# usage: CreditsRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
fail() {
  echo "CreditsRoad: $*" >&2
  [ -f "$d/log" ] && grep "Launcher: \|Credits: " "$d/log" | tail -n 15 >&2
  exit 1
}
check=CreditsRoad
. "$here/WindowLib.sh"
# One run of the script on a kit, in a root of its own; frames every tenth.
play() {
  root="$d/root-$1"
  env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$2" VQ_TEST_CLOCK=1 VQ_INPUT_SCRIPT="$scripts/menu-credits.txt" \
    VQ_FRAME_DUMP="$d/frames-$1" VQ_FRAME_DUMP_EVERY=10 VQ_FRAME_DUMP_LIMIT=100000 \
    timeout 300 "$bin/Game" -w >"$d/game-$1.out" 2>&1 || fail "$1: the run ended badly: $(tail -n 5 "$d/game-$1.out")"
  log
}
# The launcher's lines in order, numbered, with the line numbers of the input
# the script gave left out: whatever comes between two of them came by itself.
screens() { grep -n "Launcher: screen \|Launcher: credits end" "$d/log" | sed 's/^\([0-9]*\):.*Launcher: /\1 /'; }
for broken in utf16le utf16be empty; do
  VHARUNE2_ROOT="$d/make" "$bin/vqdata" make "$d/kit-$broken" --broken="credits-$broken" >/dev/null ||
    fail "the kit with credits-$broken was not made"
done

play single "$d/kit"
screens >"$d/screens"
# title, main menu, credits, the end, the main menu by itself; then the
# second visit and its back button.
sed 's/^[0-9]* //' "$d/screens" | tr '\n' '|' >"$d/order"
want="screen logo|screen title|screen main-menu|screen credits|credits end|screen main-menu|screen credits|screen main-menu|"
[ "$(cat "$d/order")" = "$want" ] || fail "the screens came as $(cat "$d/order")"
# The end opened the menu in the same step: nothing logged between them.
end=$(grep " credits end$" "$d/screens" | cut -d' ' -f1)
next=$(awk -v e="$end" '$1 > e { print $1; exit }' "$d/screens")
[ "$next" -eq $((end + 1)) ] || fail "lines came between the end and the menu: $(sed -n "${end},${next}p" "$d/log")"
# The three columns rolled: the kit's first entry and a centred line drawn.
n=$(ls "$d/frames-single" | wc -l)
[ "$n" -gt 20 ] || fail "only $n frames were dumped"

for broken in utf16le utf16be; do
  play "$broken" "$d/kit-$broken"
  [ "$(screens | sed 's/^[0-9]* //' | tr '\n' '|')" = "$want" ] || fail "$broken: the screens came otherwise"
  diff -r -q "$d/frames-single" "$d/frames-$broken" >"$d/differ" ||
    fail "$broken: the frames differ from the single bytes' ($(wc -l <"$d/differ") files): $(head -n 2 "$d/differ")"
done

play empty "$d/kit-empty"
grep -q "Credits: .*Credits.txt holds no text" "$d/log" || fail "empty: no line for the empty file"
[ "$(screens | sed 's/^[0-9]* //' | tr '\n' '|')" = "screen logo|screen title|screen main-menu|screen credits|screen main-menu|screen credits|screen main-menu|" ] ||
  fail "empty: the screens came as $(screens | tr '\n' '|')"
echo "CreditsRoad: the roll ended by itself into the main menu; $n frames alike in the three encodings; the empty file left the menu up"
