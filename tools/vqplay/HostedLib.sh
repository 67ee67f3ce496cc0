# Sourced by the hosted-game checks: a temporary root with the kit made in it,
# the started processes stopped (and their writes ended) on exit, and a host
# on a free loopback port.
# Before sourcing: check=NAME (for messages), vqdata=PATH; optional
# dump="EXT..." names the kinds of file in $d a failure prints (default out).
d=$(mktemp -d)
pids=""
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$d/data" >/dev/null
fail() {
  echo "$check: $*" >&2
  for _e in ${dump:-out}; do
    for f in "$d"/*."$_e"; do [ -f "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done
  done
  exit 1
}
# start_host VQPLAY ARGS...: the host in the background; sets $host and $port.
start_host() {
  _play="$1"; shift
  "$_play" "$d/data" host --port 0 "$@" >"$d/host.out" 2>"$d/host.err" &
  host=$!
  pids="$pids $host"
  _i=0
  until grep -q '^port ' "$d/host.out"; do
    _i=$((_i + 1)); [ $_i -lt 300 ] || fail "the host printed no port"; sleep 0.1
  done
  port=$(awk '/^port /{ print $2 }' "$d/host.out")
}
