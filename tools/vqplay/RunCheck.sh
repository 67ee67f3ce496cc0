#!/bin/sh
# The run key in a real run: out of town, while the controlled unit walks,
# Ctrl sends one c2s 0x53 and its release one 0x54, and the unit's mode goes
# walk (2), run (3), walk (2) with them in the state and the log.
# usage: RunCheck.sh VQPLAY VQDATA SCRIPT
set -eu
play="$1"; vqdata="$2"; script="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "RunCheck: $*" >&2; exit 1; }

"$play" "$d/data" run --seed 7 --frames 480 --script "$script" --log "$d/a.log" --trace "$d/a.tsv" \
  --state "$d/a.st" 2>"$d/err" || fail "the run did not exit 0: $(head -3 "$d/err")"

switches=$(awk '$2 == "c2s" && ($3 == "53" || $3 == "54") { printf "%s ", $3 }' "$d/a.tsv")
[ "$switches" = "53 54 " ] || fail "the c2s run switches are \"$switches\", not one 0x53 then one 0x54"
on=$(awk '$2 == "c2s" && $3 == "53" { print $1 }' "$d/a.tsv")
off=$(awk '$2 == "c2s" && $3 == "54" { print $1 }' "$d/a.tsv")

# The state lines out of town: walking before the press, running until the
# release, walking again after it.
awk -v on="$on" -v off="$off" '
  / level 21 / && $1 + 0 < on + 0 { before = $3 }
  / level 21 / && $1 + 0 >= on + 0 && $1 + 0 < off + 0 { n++; if ($3 != 3) bad = 1 }
  / level 21 / && $1 + 0 >= off + 0 && after == "" { after = $3 }
  END { exit !(before == 2 && n > 0 && !bad && after == 2) }' "$d/a.st" ||
  fail "the state lines around frames $on and $off: $(awk -v on="$on" -v off="$off" \
    '$1 + 0 >= on - 20 && $1 + 0 <= off + 20 { printf "%s:%s ", $1, $3 }' "$d/a.st")"
grep -q "^$on mode 3\$" "$d/a.log" || fail "no mode 3 in the log at frame $on"
grep -q "^$off mode 2\$" "$d/a.log" || fail "no mode 2 in the log at frame $off"
echo "RunCheck: the run key as expected"
