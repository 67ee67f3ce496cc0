#!/bin/sh
# The town's waypoint in a real run: a click on it (aimed at by its class)
# walks the figure there and opens the panel on the first act's page with
# the town and two waypoints found before, both usable; a click on the
# fields' entry asks to travel there (0x49), the panel closes and she comes
# into level 2; both sides' traces agree and the picture taken while the
# panel is open shows the icons of both usable entries.
# usage: WaypointTravelCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); found=$(absolute "$4")
here=$(cd "$(dirname "$0")" && pwd)
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "WaypointTravelCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --script "$script" --server-script "$found" --frames 900 --log l.txt --ui u.txt \
  --trace t.tsv --server-trace s.tsv --png-at 400:wp.png 2>err || fail "the run did not exit 0: $(tail -3 err)"

grep -q ' waypoint open [0-9]* act 0 entries 3 usable 2$' l.txt ||
  fail "no panel of act 1 with three entries, two usable: $(grep waypoint l.txt || true)"
grep -q ' waypoint travel 2$' l.txt || fail "the panel asked for no travel to level 2: $(grep waypoint l.txt || true)"
# The travel's 0x49 names level 2 (bytes 5-8).
grep -q ' c2s 49 49[0-9a-f]\{8\}02000000$' t.tsv || fail "no 0x49 to level 2"
order=$(awk '$2 == "waypoint" { printf "%s ", $3 } $2 == "level" && $3 == "enter" { printf "level%s ", $4 }' l.txt)
case "$order" in
  "level1 open travel level2 ") ;;
  *) fail "the events came as \"$order\", not the town, the panel, the travel and level 2" ;;
esac
# The panel (state 20) opens and closes.
awk '{ open = index("," $3 ",", ",20,") > 0 } open && !first { first = $1 } first && !open && !closed { closed = $1 }
  END { if (!first || !closed || first > 400 || closed < 400) exit 1 }' u.txt ||
  fail "the panel was not open from before step 400 to its close"
"$play" compare t.tsv s.tsv >/dev/null || fail "the traces differ: $("$play" compare t.tsv s.tsv || true)"
# The icons of the maze's and the fields' entries (left 17, bottoms 125 and
# 161, 48 x 30) differ from the empty fourth place's background.
python3 - "$here/FramePixels.py" wp.png <<'PY' || fail "the usable entries draw no icons"
import sys
source = open(sys.argv[1]).read()
exec(source[:source.index("\nw, h, rows")])  # the PNG reader alone
w, h, rows = read(sys.argv[2])
def box(top):
    return [bytes(rows[y][17 * 3:65 * 3]) for y in range(top, top + 30)]
empty = box(167)
sys.exit(0 if box(95) != empty and box(131) != empty else 1)
PY
[ -z "${VQ_KEEP_PNG:-}" ] || cp wp.png "$VQ_KEEP_PNG"
echo "WaypointTravelCheck: $(grep ' waypoint open ' l.txt), $(grep ' waypoint travel ' l.txt); $("$play" compare t.tsv s.tsv)"
