#!/bin/sh
# The launcher's introduction as a player meets it in a real window, under a
# virtual X display, in each full-screen start: Direct3D, Glide, and the
# software renderer where OpenGL is too old. A picture of the window during
# the introduction shows the frame the game dumped of it at its centre; a
# real click ends the movie before its last frame, the title screen is up
# within 1 s, and the window's close ends the game.
# usage: MovieClick.sh BINDIR SHOTS
set -eu
bin="$1"
shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
fail() { echo "MovieClick: $*" >&2; [ -f "$d/log" ] && tail -n 20 "$d/log" >&2; exit 1; }
say() { echo "MovieClick: $*"; }
check=MovieClick
. "$here/WindowLib.sh"
intro='Video: open DATA.LOCAL.video.ENG.vqintro640x292.bik'
for start in d3d glide software; do
  root="$d/$start"
  rm -f "$d/log"
  out="$d/$start.out"
  case $start in
    d3d) set -- ;;
    glide) set -- -3dfx ;;
    software) set -- ;;
  esac
  if [ "$start" = software ]; then
    MESA_GL_VERSION_OVERRIDE=2.1 VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_FRAME_DUMP="$d/$start.frames" \
      VQ_FRAME_DUMP_LIMIT=100000 "$bin/Game" "$@" >"$out" 2>&1 &
  else
    VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_FRAME_DUMP="$d/$start.frames" \
      VQ_FRAME_DUMP_LIMIT=100000 "$bin/Game" "$@" >"$out" 2>&1 &
  fi
  game=$!
  find_window "$start"
  await "$intro" 300 || fail "$start: the introduction did not open"
  if [ "$start" = software ]; then
    grep -q "falling back to the full-screen software renderer" "$d/log" || fail "$start: no fallback line"
  else
    ! grep -q "falling back" "$d/log" || fail "$start: not the renderer asked for"
  fi
  sleep 0.8
  python3 "$here/WindowShot.py" "$window" "$shots/movie-$start.png"
  # The click first: the movie goes on while the picture is compared.
  xdotool mousemove --window "$window" 400 300 click 1
  await "Launcher: screen title" 10 || fail "$start: the title screen was not up within 1 s of the click"
  grep -q "vqintro640x292.bik ended at frame 75" "$d/log" && fail "$start: the click did not end the movie"
  ended=$(grep -o "vqintro640x292.bik ended at frame [0-9]*" "$d/log" | awk '{ print $NF }')
  [ -n "$ended" ] || fail "$start: the movie's end is not logged"
  matched=$(python3 "$here/MovieShot.py" "$shots/movie-$start.png" "$d/$start.frames") ||
    fail "$start: the window's picture is not the dumped frame: $matched"
  python3 "$here/SendClose.py" "$window"
  ended 100 || fail "$start: the close did not end the game"
  [ "$status" = 0 ] || fail "$start: the close ended the game with $status"
  say "$start: $matched; a click ended the movie at frame $ended and the title followed"
done
