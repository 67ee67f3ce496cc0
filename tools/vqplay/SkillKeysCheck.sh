#!/bin/sh
# The skill keys in a real run (tests/scripts/skill-keys.txt): the popup's
# first right-hand icon stored on hot key 1 sends c2s 0x51 for slot 0 (its
# high 16 bits) with owner ffffffff, the server answers s2c 0x7B for that
# slot, and the probe shows that hot key from then on; F1 with the popup
# closed sends 0x3C with that skill; the tree's start-skill slot, clicked
# with no points, sends 0x3C for the start skill, the server's s2c 0x23
# answers it and the probe's right hand follows. The draw log holds the popup's
# class icons, its hover text with the skill's level, the tree's background
# frames and its "0" counter. The run again with the picture renderer takes a
# picture while the tree is open.
# usage: SkillKeysCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "SkillKeysCheck: $*" >&2; exit 1; }

(cd "$d" && "$play" "$d/data" run --seed 4242 --script "$script" --frames 400 --skills k.txt --trace t.tsv \
  --renderer rec --draw-log d.txt --log l 2>err) || fail "the run did not exit 0: $(head -3 "$d/err")"

# The last 0x51 stores slot 0: "51" then the skill word, the slot, the owner.
store=$(awk '$2 == "c2s" && $3 == "51" { m = $4 } END { print m }' "$d/t.tsv")
case "$store" in
  51????0000ffffffff) ;;
  *) fail "the hot key's c2s 0x51 is \"$store\", not slot 0 with owner ffffffff" ;;
esac
word=$(echo "$store" | cut -c3-6)
[ "$word" != "ffff" ] || fail "the stored hot key is empty"
at=$(awk '$2 == "c2s" && $3 == "51" { f = $1 } END { print f }' "$d/t.tsv")
# The server keeps it and sends it back: s2c 0x7B for slot 0 with the same
# skill word and owner, from the frame of the store on.
back=$(awk -v at="$at" -v m="7b00${word}ffffffff" '$2 == "s2c" && $3 == "7b" && $1 + 0 >= at + 0 && $4 == m { print $1; exit }' \
  "$d/t.tsv")
[ -n "$back" ] || fail "no s2c 0x7B for slot 0 with word $word and owner ffffffff after the c2s 0x51"
# The skill id as the probe writes it: the word's bytes, little-endian.
skill=$(printf '%d' "0x$(echo "$word" | cut -c3-4)$(echo "$word" | cut -c1-2)")
awk -v s="$skill" '$2 == "hotkey" && $3 == 0 && $4 == s && $5 == 0 && $6 == -1 { n++ } END { exit !(n > 0) }' \
  "$d/k.txt" || fail "the probe never shows hot key 0 holding skill $skill"

# F1 with the popup closed: a 0x3C for that skill, after the store.
use=$(awk -v at="$at" -v w="$(echo "$word" | cut -c1-4)" \
  '$2 == "c2s" && $3 == "3c" && $1 + 0 > at + 0 && substr($4, 3, 8) == w "0000" { print $1; exit }' "$d/t.tsv")
[ -n "$use" ] || fail "no c2s 0x3C for skill $skill after the hot key was stored"

# The tree's click: the last 0x3C names the start skill, and a 0x23 follows
# with the same skill for the right hand.
pick=$(awk '$2 == "c2s" && $3 == "3c" { m = $4; f = $1 } END { print f, m }' "$d/t.tsv")
frame=${pick%% *}; msg=${pick#* }
start=$(echo "$msg" | cut -c3-6)
[ "$start" != "$(echo "$word" | cut -c1-4)" ] || fail "the tree's pick is the hot key's skill again"
awk -v f="$frame" -v s="$start" '$2 == "s2c" && $3 == "23" && $1 + 0 >= f + 0 && substr($4, 15, 4) == s { n++ }
  END { exit !(n > 0) }' "$d/t.tsv" || fail "no s2c 0x23 answers the tree's pick $msg"
startid=$(printf '%d' "0x$(echo "$start" | cut -c3-4)$(echo "$start" | cut -c1-2)")
grep " right " "$d/k.txt" | tail -n 1 | grep -q " right $startid -1 " || fail "the probe's right hand is not $startid at the end"

grep -q 'cel:DATA\\GLOBAL\\UI\\Spells\\AmSkillicon#' "$d/d.txt" || fail "no class icon drawn"
# The pointer rests on the popup's icon: its hover text names the level.
grep -q '^text .*"Current Skill Level: ' "$d/d.txt" || fail "no hover text with the skill's level drawn"
grep -q '^text .* "0"$' "$d/d.txt" || fail "the tree's counter \"0\" not drawn"
for f in 0 1 2 3 4 5 6 7; do
  grep -q "cel:DATA\\\\GLOBAL\\\\UI\\\\Spells\\\\skltree_a_back#$f " "$d/d.txt" || fail "no tree frame $f drawn"
done
# A root of its own: the first run saved the character it played.
(cd "$d" && VHARUNE2_ROOT="$d/root2" "$play" "$d/data" run --seed 4242 --script "$script" --frames 400 --ui u.txt \
  --png-at 240:tree.png 2>err2) || fail "the picture run did not exit 0: $(head -3 "$d/err2")"
[ -s "$d/tree.png" ] || fail "no picture of the open tree"
awk '$1 == 240 && $3 ~ /(^|,)4(,|$)/ { found = 1 } END { exit !found }' "$d/u.txt" ||
  fail "the tree is not open at step 240: $(awk '$1 == 240' "$d/u.txt")"
echo "SkillKeysCheck: the skill keys as expected"
