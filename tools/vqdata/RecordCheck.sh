#!/bin/sh
# A recording made by "vqdata record" from an input script, played back by the
# game program with -p: it ends on the square of the vqplay run of the same
# script, a live click during the playback changes nothing (while the same
# click moves the figure in a game without playback), a recording cut short
# plays what it holds, and a bad script writes nothing.
# usage: RecordCheck.sh VQDATA VQPLAY GAME SCRIPT
set -eu
vqdata="$1"; play="$2"; game="$3"; script="$4"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "RecordCheck: $*" >&2; exit 1; }
square() { awk '$2 == "final" && $3 == "square" { print $4, $5 }' "$1"; }

"$play" "$d/data" run --seed 4242 --frames 1500 --script "$script" --log "$d/p.log" --state "$d/p.st" \
  -- -nm -ns -nosave 2>"$d/err" || fail "the vqplay run did not exit 0: $(head -3 "$d/err")"
want=$(square "$d/p.log")
[ -n "$want" ] || fail "the vqplay run logged no final square"
start=$(head -1 "$d/p.st" | awk '{ print $5, $7 }')
[ "$want" != "$start" ] || fail "the script does not move the figure from $start"
"$vqdata" record "$script" --seed 4242 --aims "$d/p.log" --out "$d/R" >/dev/null || fail "vqdata record failed"

# The game in a root of its own: the character the vqplay run made, the
# recording as the state folder's Record.dr1 (none: no playback), a live
# input script; its final square.
game_run() {
  name="$1"; root="$d/$1"; live="$2"; record="$3"; shift 3
  mkdir -p "$root/data/save" "$root/state"
  cp "$VHARUNE2_ROOT/data/save/Hero.vqs" "$root/data/save/"
  [ -z "$record" ] || cp "$record" "$root/state/Record.dr1"
  VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/data" VQ_HEADLESS=1 VQ_TEST_CLOCK=1 VQ_INPUT_SCRIPT="$live" \
    "$game" -w -expand -gametype 0 -nm -ns -nosave -name Hero "$@" >/dev/null 2>"$d/err" ||
    fail "$name: the game did not exit 0: $(head -3 "$d/err")"
  cat "$root"/state/GameLogs/*.txt > "$d/$name.log"
}
# A click after the recording's last walk, while it still plays (it ends at
# step 1500, 60 s); the close at 70 s ends only games that do not play one.
printf 'at 45000 move 100 400\nat 45000 ldown\nat 45100 lup\nat 70000 close\n' > "$d/live.txt"
printf 'at 70000 close\n' > "$d/none.txt"

game_run plain "$d/none.txt" "$d/R" -p
got=$(square "$d/plain.log")
[ "$got" = "$want" ] || fail "the playback ends on $got, the vqplay run on $want"
grep -q 'Recorder: playing ' "$d/plain.log" || fail "no playback line in the game log"
game_run clicked "$d/live.txt" "$d/R" -p
got=$(square "$d/clicked.log")
[ "$got" = "$want" ] || fail "a live click during playback moved the figure to $got (not $want)"
game_run control "$d/live.txt" "" -p
got=$(square "$d/control.log")
[ "$got" != "$start" ] || fail "the live click does not move the figure in a game without playback"

# The record count says more than the file holds: the records there are played.
head -c $((24 + 16 * 5)) "$d/R" > "$d/cut.dr1"
game_run cut "$d/none.txt" "$d/cut.dr1" -p
grep -q 'holds 5 of its ' "$d/cut.log" || fail "no line for the cut recording: $(grep Recorder "$d/cut.log")"

# The game's own recording (-r) of live input plays back to the square that
# game ended on.
printf 'at 3000 move 416 268\nat 3000 ldown\nat 5000 lup\nat 9000 close\n' > "$d/walk.txt"
game_run recorder "$d/walk.txt" "" -r
recorded="$d/recorder/state/Record.dr1"
[ -s "$recorded" ] || fail "-r wrote no Record.dr1"
walked=$(square "$d/recorder.log")
[ -n "$walked" ] && [ "$walked" != "$start" ] || fail "the recording game did not walk from $start"
game_run replay "$d/none.txt" "$recorded" -p
got=$(square "$d/replay.log")
[ "$got" = "$walked" ] || fail "the game's own recording plays back to $got, not $walked"

# A bad script: the line and why, exit 1, nothing written.
printf 'at 10 move 1 2\nat 5 ldown\n' > "$d/bad.txt"
if "$vqdata" record "$d/bad.txt" --out "$d/X" 2>"$d/err"; then fail "a bad script was taken"; fi
grep -qx 'vqdata: line 2: time goes back' "$d/err" || fail "bad script: $(cat "$d/err")"
[ ! -e "$d/X" ] || fail "a bad script wrote its recording"
printf 'at 10 aim 5 1\n' > "$d/aim.txt"
if "$vqdata" record "$d/aim.txt" --out "$d/X" 2>"$d/err"; then fail "an aim line without a point was taken"; fi
grep -q '^vqdata: line 1: ' "$d/err" || fail "aim line: $(cat "$d/err")"
"$vqdata" record --help | grep -q '^usage: vqdata record SCRIPT --out FILE' || fail "no usage in --help"
echo "RecordCheck: the playback ends on $want as the vqplay run does"
