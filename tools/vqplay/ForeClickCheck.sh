#!/bin/sh
# Every maze foe can be clicked in a real run: the Amazon takes the town's
# warp, a thrall and a gnawer are spawned beside her, her bolt fells the
# thrall, and left clicks go at the nearest husk, then at the nearest gnawer,
# each aimed at a point where the pointer hovers it. A thrall that fell
# (its 0x69-0x6C death, action 8) is clicked again by its id as the husk it
# stood up as, and a gnawer is clicked (c2s 0x06, 0x07, 0x09 or 0x0A naming
# it); both sides' traces agree.
# usage: ForeClickCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT MONSTATS-SOURCE
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); spawn=$(absolute "$4"); monstats=$(absolute "$5")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "ForeClickCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --frames 1100 --script "$script" --server-script "$spawn" --trace t --server-trace u \
  --log l 2>err || fail "the run did not exit 0: $(tail -3 err)"

# A row's number in a source table: "@fill N" makes the next row N, @set
# lines are no rows.
row() {
  awk -F '\t' -v name="$1" 'NR == 1 { next } $1 == "@fill" { n = $2; next } $1 == "@set" { next }
    $1 == name { print n; exit } { n++ }' "$2"
}
le16() { printf '%02x%02x' $(($1 % 256)) $(($1 / 256)); }
thrall=$(row thrall "$monstats"); gnawer=$(row gnawer "$monstats")
[ -n "$thrall" ] && [ -n "$gnawer" ] || fail "no thrall or gnawer row in $monstats"

# 0xAC: id at bytes 1-4, class at 5-6; a mode message 0x69-0x6C: id at
# bytes 1-4, action at byte 5; a left click at a unit: type at bytes 1-4,
# id at 5-8.
found=$(awk -v thrall="$(le16 "$thrall")" -v gnawer="$(le16 "$gnawer")" '
  $2 == "s2c" && $3 == "ac" && substr($4, 11, 4) == thrall { was[substr($4, 3, 8)] = 1 }
  $2 == "s2c" && $3 == "ac" && substr($4, 11, 4) == gnawer { gn[substr($4, 3, 8)] = 1 }
  $2 == "s2c" && ($3 == "69" || $3 == "6a" || $3 == "6b" || $3 == "6c") && (substr($4, 3, 8) in was) &&
    substr($4, 11, 2) == "08" { fell[substr($4, 3, 8)] = 1 }
  $2 == "c2s" && ($3 == "06" || $3 == "07" || $3 == "09" || $3 == "0a") && substr($4, 3, 8) == "01000000" {
    id = substr($4, 11, 8)
    if (id in fell) husk = id
    if (id in gn) g = id
  }
  END { if (husk != "" && g != "") print "husk " husk " gnawer " g }' t)
[ -n "$found" ] || fail "no left click at a risen husk and at a gnawer: $(grep -E ' c2s (06|07|09|0a) ' t | head -5)"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "ForeClickCheck: $found"
