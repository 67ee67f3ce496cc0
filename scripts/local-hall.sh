#!/bin/sh
# Starts the local service's realm server on this machine's loopback.
#   scripts/local-hall.sh [STATEDIR] [serve options...]
# STATEDIR holds hall.db and the ticket secret (default: the hall folder
# under $VHARUNE2_ROOT, else under ~/.local/state/vharune2). Accounts are
# made with "vqhall STATEDIR account add NAME" (password on standard input).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  -h|--help)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    echo "Serve options: see \"vqhall STATEDIR serve --help\"."
    exit 0 ;;
esac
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
exec "$tool" "$state" serve "$@"
