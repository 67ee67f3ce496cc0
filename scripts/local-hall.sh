#!/bin/sh
# Starts the local service (its online half and its realm server) in the
# background on this machine's loopback and points the game at it.
#   scripts/local-hall.sh [--port P] [STATEDIR] [serve options...]
# The online half listens on port 6112, or P (0: any free port); its address
# and port are written into the user's settings (under $VHARUNE2_ROOT when
# set) as GATHERHALLIP and GATHERHALLPORT. Prints the service's port lines
# and "pid N"; end it with "kill N". STATEDIR holds hall.db and the ticket
# secret (default: the hall folder under $VHARUNE2_ROOT, else under
# ~/.local/state/vharune2); it is given its news and files when new.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  -h|--help)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    echo "Serve options: see \"vqhall STATEDIR serve --help\"."
    exit 0 ;;
esac
port=6112
if [ "${1:-}" = "--port" ]; then
  [ $# -ge 2 ] || { echo "local-hall: --port needs a value" >&2; exit 1; }
  port=$2
  shift 2
fi
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  state=$1
  shift
else
  state=${VHARUNE2_ROOT:-${XDG_STATE_HOME:-$HOME/.local/state}/vharune2}/hall
fi
tool=${VQ_BIN_DIR:-$here/build/bin}/vqhall
if [ ! -x "$tool" ]; then
  echo "local-hall: $tool is not built (cmake --build build --target vqhall)" >&2
  exit 1
fi
"$tool" "$state" init
out=$(mktemp "${TMPDIR:-/tmp}/local-hall.XXXXXX")
"$tool" "$state" serve --port "$port" --settings "$@" > "$out" &
pid=$!
tries=0
until grep -q "realm port" "$out" 2>/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$out"
    rm -f "$out"
    echo "local-hall: the service did not start" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    kill "$pid" 2>/dev/null || true
    rm -f "$out"
    echo "local-hall: the service did not say its ports" >&2
    exit 1
  fi
  sleep 0.05
done
cat "$out"
rm -f "$out"
echo "pid $pid"
