#!/bin/sh
# The pick scripts end to end: a potion the game drops beside the player goes
# into the belt when picked up (0x9C action 14), a helm is worn (0x9D action
# 6) with the player standing within 4 squares of where it fell; the client's
# copy of each ends in the belt (mode 2) and on the body (mode 1); the
# client's and the server's traces agree. With the potion in the belt's first
# slot (a start potion drunk to make room), clicks between the control
# panel's controls walk nowhere, and key 1 asks to use it. Gloves clicked up
# by their drawn picture are worn at once, and the frame after it shows the
# figure's head above the gloved figure.
# usage: PickCheck.sh VQPLAY VQDATA SCRIPTS
set -eu
play="$1"; vqdata="$2"; scripts="$3"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/k" >/dev/null
fail() { echo "PickCheck: $*" >&2; exit 1; }

# run NAME [options]: the script's run, its log, traces and answers in $d/NAME.*
run() {
  name=$1; shift
  "$play" "$d/k" run --seed 7 --frames 400 --script "$scripts/$name.txt" --log "$d/$name.log" \
    --trace "$d/$name.t" --server-trace "$d/$name.u" --units "$d/$name.units" "$@" 2>"$d/err" || fail "$name: the run did not exit 0: $(cat "$d/err")"
  fell=$(awk '$2 == "ground" && $3 == 4 { print $4; exit }' "$d/$name.log")
  picked=$(awk '$2 == "pick" && $3 == 4 { print $4; exit }' "$d/$name.log")
  [ -n "$fell" ] && [ "$fell" = "$picked" ] || fail "$name: dropped \"$fell\", picked \"$picked\": $(grep 'ground\|pick' "$d/$name.log")"
  "$play" compare "$d/$name.t" "$d/$name.u" >"$d/cmp" || fail "$name: traces: $(cat "$d/cmp")"
  grep -q '^equal' "$d/cmp" || fail "$name: traces: $(cat "$d/cmp")"
}
# after TRACE ID HEAD: the item's message of that head (id and action bytes)
# arrives after the client's 0x16 for it.
after() {
  hex=$(printf '%08x' "$2" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')
  awk -v id="$hex" -v head="$3" '$2 == "c2s" && $3 == "16" && substr($4, 11, 8) == id { asked = 1 }
    asked && $2 == "s2c" && substr($4, 1, 4) == head && substr($4, 9, 8) == id { found = 1 }
    END { exit !found }' "$1"
}

# held ID MODE: the client's copy of the item ends the run in that mode.
held() {
  awk -v id="$2" -v mode="$3" '$2 == "item" && $3 == id { last = $7 } END { exit last != mode }' "$1" ||
    fail "the client's item $2 does not end in mode $3: $(awk -v id="$2" '$2 == "item" && $3 == id' "$1" | tail -1)"
}

run pick-potion
held "$d/pick-potion.units" "$picked" 2
after "$d/pick-potion.t" "$picked" 9c0e || fail "pick-potion: no 0x9C action 14 for $picked after its 0x16"

# The helm needs strength 25: a new paladin (a root of its own, not the
# saved amazon) has it from the start.
export VHARUNE2_ROOT="$d/helm-root"
run pick-helm --class pal --state "$d/helm.st" --png-at "400:$d/h.png"
export VHARUNE2_ROOT="$d/root"
after "$d/pick-helm.t" "$picked" 9d06 || fail "pick-helm: no 0x9D action 6 for $picked after its 0x16"
held "$d/pick-helm.units" "$picked" 1
square=$(awk '$2 == "ground" && $3 == 4 { print $5, $6; exit }' "$d/pick-helm.log")
tail -1 "$d/helm.st" | awk -v s="$square" 'BEGIN { split(s, p, " ") }
  { dx = $5 - p[1]; dy = $7 - p[2]; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy; exit (dx > 4 || dy > 4) }' ||
  fail "pick-helm: the player at $(tail -1 "$d/helm.st") is not within 4 squares of $square"
[ -s "$d/h.png" ] || fail "pick-helm: no picture"
# walks TRACE: the client's walk requests.
walks() { awk '$2 == "c2s" && ($3 == "01" || $3 == "03")' "$1" | wc -l; }
run belt-use --items "$d/belt-use.items"
after "$d/belt-use.t" "$picked" 9c0e || fail "belt-use: no 0x9C action 14 for $picked"
[ "$(walks "$d/belt-use.t")" -eq "$(walks "$d/pick-potion.t")" ] ||
  fail "belt-use: the clicks in the control panel's rows walked"
# Key 1 asks once before the pick (a start potion) and once after: the last
# request names the picked potion, which the client holds in the belt's
# first slot.
uses=$(awk '$2 == "c2s" && $3 == "26" { print substr($4, 3, 8) }' "$d/belt-use.t")
[ "$(printf '%s\n' "$uses" | grep -c .)" -eq 2 ] || fail "belt-use: not two use requests: $uses"
used=$(printf '%d' "0x$(printf '%s' "$uses" | tail -1 | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')")
[ "$used" = "$picked" ] || fail "belt-use: the last use names item $used, not the picked $picked"
awk -v id="$used" '$2 == "item" && $3 == id && $7 == 2 && $11 == 0 && $13 == 0 { found = 1 } END { exit !found }' \
  "$d/belt-use.items" || fail "belt-use: the use names item $used, not the belt's first slot"
# The server's answer uses it up: the run's last step no longer holds it.
awk -v id="$used" '{ if ($1 != step) { step = $1; held = 0 } if ($2 == "item" && $3 == id) held = 1 } END { exit held }' \
  "$d/belt-use.items" || fail "belt-use: item $used is still held at the end"
# The gloves: a left click on their drawn picture (no pick line), so the
# pickup line of the log names them; their client copy ends on the body.
export VHARUNE2_ROOT="$d/gloves-root"
"$play" "$d/k" run --seed 7 --frames 300 --script "$scripts/wear-gloves.txt" --log "$d/gl.log" \
  --units "$d/gl.units" --png-at "100:$d/bare.png" --png-at "280:$d/gloved.png" 2>"$d/err" ||
  fail "wear-gloves: the run did not exit 0: $(cat "$d/err")"
export VHARUNE2_ROOT="$d/root"
gloves=$(awk '$2 == "ground" && $3 == 4 { print $4; exit }' "$d/gl.log")
[ -n "$gloves" ] && grep -q " pickup item $gloves " "$d/gl.log" ||
  fail "wear-gloves: the click did not take up the gloves \"$gloves\": $(grep 'ground\|pickup\|aim' "$d/gl.log")"
held "$d/gl.units" "$gloves" 1
# head FRAME: the pixels of the head's skin (as the town's light shows it)
# in the box round the figure's head, above the view's middle where the
# figure stands; the bare figure's frame shows the box is on its head.
head() { python3 "$(dirname "$0")/FramePixels.py" "$1" 300 130 340 170 E0BFAD 16; }
bare=$(head "$d/bare.png"); gloved=$(head "$d/gloved.png")
[ "$bare" -ge 100 ] || fail "wear-gloves: the bare figure's head box holds $bare skin pixels: the box is not on its head"
[ "$gloved" -ge 100 ] || fail "wear-gloves: the gloved figure shows $gloved pixels of its head (the bare one $bare)"
[ -z "${VQ_KEEP_PNG:-}" ] || cp "$d/gloved.png" "$VQ_KEEP_PNG"
echo "PickCheck: ok"
