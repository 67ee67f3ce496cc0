#!/bin/sh
# The video test tool as a player runs it: in a window on a virtual X display,
# Run Test and then OK clicked with the mouse; the log names each step, the
# final dialog shows the passing slots with the recommended one checked, and
# the user's store holds the choice; then the same with printed dialogs and
# scripted answers.
# usage: VidTestWindowCheck.sh VQVIDTST [SHOT.png]
set -eu
tool=$1
shot=${2:-}
fail() { echo "VidTestWindowCheck: $*" >&2; exit 1; }
for t in Xvfb xdotool python3; do command -v "$t" >/dev/null || fail "$t is missing"; done
here=$(cd "$(dirname "$0")" && pwd)
d=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
  [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$d"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$d/display" 2>"$d/xvfb.err" &
xvfb=$!
i=0
until [ -s "$d/display" ]; do i=$((i + 1)); [ $i -lt 100 ] || fail "Xvfb did not start"; sleep 0.1; done
export DISPLAY=":$(cat "$d/display")"
unset VQ_HEADLESS
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy VHARUNE2_ROOT="$d/root"
"$tool" >"$d/out" 2>"$d/err" &
pid=$!
# The window of the title, focused: $window.
find_window() {
  window=""
  i=0
  until [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 600 ] || fail "no window '$1': $(tail -n 5 "$d/err")"
    kill -0 "$pid" 2>/dev/null || fail "the tool ended before '$1': $(tail -n 5 "$d/err")"
    sleep 0.1
    window=$(xdotool search --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | tail -n 1 || true)
  done
  # Until the tool has drawn it and takes its input.
  sleep 1
}
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.2
}
# Buttons by their dialog units: x * 3 / 2, y * 13 / 8 to their middles.
# A click the window took before it was ready is clicked again, as a player would.
logged() { grep -qF "$1" "$d/root/state/VqVideoTest.txt" 2>/dev/null; }
find_window "Vharune II Setup - Video Test"
for try in 1 2 3; do
  click 120 185                     # Run Test (56, 106, 49 x 17)
  i=0
  until logged "Creating running dialog" || [ $i -ge 30 ]; do i=$((i + 1)); sleep 0.1; done
  logged "Creating running dialog" && break
done
# The progress window, drawn by a thread of its own: its text grows as the
# DirectDraw test begins (before any test's own window can cover it).
progress=""
i=0
until [ -n "$progress" ]; do
  i=$((i + 1)); [ $i -lt 300 ] || fail "no progress window: $(tail -n 5 "$d/err")"
  sleep 0.05
  progress=$(xdotool search --onlyvisible --pid "$pid" --name "^VideoTest - Running\$" 2>/dev/null | tail -n 1 || true)
done
sleep 0.2
python3 "$here/../../tests/window/WindowShot.py" "$progress" "$d/progress1.png"
i=0
until logged "DDrawDetect..."; do
  i=$((i + 1)); [ $i -lt 300 ] || fail "no DirectDraw test: $(tail -n 5 "$d/err")"; sleep 0.05
done
sleep 0.5
python3 "$here/../../tests/window/WindowShot.py" "$progress" "$d/progress2.png"
grown=$(python3 "$here/../../tests/window/ShotPixels.py" changed "$d/progress1.png" "$d/progress2.png" 221 98 90)
[ "$grown" -gt 20 ] || fail "the progress window's text did not grow ($grown pixels changed)"
# The final dialog once the detection phase is over.
i=0
until logged "Show window in final dialog."; do
  i=$((i + 1)); [ $i -lt 600 ] || fail "no final dialog: $(tail -n 5 "$d/err")"; sleep 0.1
done
find_window "Video Test Completed"
[ -z "${TRACE:-}" ] || xdotool getwindowgeometry "$window" >&2
[ -z "$shot" ] || python3 "$here/../../tests/window/WindowShot.py" "$window" "$shot" || true
for try in 1 2 3; do
  click 125 340                     # OK (59, 203, 50 x 14)
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 30 ]; do i=$((i + 1)); sleep 0.1; done
  kill -0 "$pid" 2>/dev/null || break
done
! kill -0 "$pid" 2>/dev/null || fail "the tool did not end after OK"
wait "$pid" && rc=0 || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit $rc: $(tail -n 5 "$d/err")"
log="$d/root/state/VqVideoTest.txt"
for line in "DDrawDetect..." "Direct3DDetect..." "GlideDetect..." "Passed requirements for Vharune II." \
            "Video Test application completed without error."; do
  grep -qF "$line" "$log" || fail "the log lacks '$line': $(cat "$log")"
done
store="$d/root/config/user.reg"
for value in Render= DeviceName= dwFlags= GUID= DeviceName4= Recommend2= TestDDraw=dword:0x00000002 \
             TestD3D=dword:0x00000002 TestGLIDE=dword:0x00000002; do
  grep -q "^$value" "$store" || fail "the store lacks $value: $(cat "$store")"
done
# The same run with printed dialogs on the same display: the Direct3D slot
# answered for the final dialog becomes the choice.
VHARUNE2_ROOT="$d/printed" VQ_HEADLESS=1 "$tool" --answer 101=1 --answer 102=1007 >"$d/printed.out" 2>"$d/printed.err" ||
  fail "the printed run ended with $?: $(tail -n 5 "$d/printed.err")"
printed="$d/printed/config/user.reg"
for value in Render=dword:0x00000001 DeviceName= dwFlags= GUID= DeviceName2= Recommend4= TestD3D=dword:0x00000002; do
  grep -q "^$value" "$printed" || fail "the printed run's store lacks $value: $(cat "$printed")"
done
# A display whose colour depth cannot be read as 8 bits or more (SDL names no
# pixel format for an 8-bit X screen): the colour warning, printed; Cancel
# ends the run with -1 before the progress window, OK goes on to the end.
kill "$xvfb" 2>/dev/null || true
Xvfb -displayfd 3 -screen 0 1024x768x8 -nolisten tcp 3>"$d/display8" 2>"$d/xvfb8.err" &
xvfb=$!
i=0
until [ -s "$d/display8" ]; do i=$((i + 1)); [ $i -lt 100 ] || fail "the 8-bit Xvfb did not start"; sleep 0.1; done
for answer in 2 1; do
  rc=0
  DISPLAY=":$(cat "$d/display8")" VHARUNE2_ROOT="$d/low$answer" VQ_HEADLESS=1 \
    "$tool" --answer 101=1 --answer 19=$answer >"$d/low$answer.out" 2>"$d/low$answer.err" || rc=$?
  grep -q "^=== box 19: Low color warning!" "$d/low$answer.out" || fail "no colour warning: $(head -n 20 "$d/low$answer.out")"
  if [ "$answer" = 2 ]; then
    [ "$rc" -eq 255 ] || fail "Cancel on the colour warning ended with $rc"
    ! grep -qF "Creating running dialog" "$d/low2/state/VqVideoTest.txt" || fail "the run went on after Cancel"
  else
    [ "$rc" -eq 0 ] || fail "OK on the colour warning ended with $rc: $(tail -n 5 "$d/low1.err")"
    grep -qF "Video Test application completed without error." "$d/low1/state/VqVideoTest.txt" ||
      fail "the run did not go on after OK"
  fi
done
echo "VidTestWindowCheck: passed (the progress text grew by $grown pixels)"
grep -E "Passed requirements|Recommending|Checking capabilities" "$log"
grep -E "^(Render|DeviceName|dwFlags|Recommend)" "$store"
