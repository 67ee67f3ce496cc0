#!/bin/sh
# vqnet's peers against each other on loopback: the hostile cases against
# serve with bans off and on, a short load, and the scripted server's cases.
# Usage: PeersCheck.sh VQNET; every file goes under a fresh temporary root.
set -eu
vqnet="$1"
root="$(mktemp -d)"
export VHARUNE2_ROOT="$root" XDG_STATE_HOME="$root/state" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config"
server=""
cleanup() {
  [ -n "$server" ] && kill -TERM "$server" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

# Runs a step; a failing one says which it was.
run() {
  "$@" || { echo "failed: $*" >&2; exit 1; }
}

start_serve() {
  # The file is there before the server's shell opens it, so the first look
  # for the port never fails.
  : >"$root/serve.out"
  "$vqnet" serve --port 0 "$@" >"$root/serve.out" 2>/dev/null &
  server=$!
  for _ in $(seq 1 100); do
    port="$(awk '/^port/ {print $2}' "$root/serve.out")"
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "serve did not start" >&2
  exit 1
}

stop_serve() {
  kill -TERM "$server"
  wait "$server"
  server=""
}

for layer in --select --epoll; do
  start_serve "$layer" --bans off --limit 64
  for c in unknown-id oversize neg-count unterminated flood; do
    run "$vqnet" hostile --port "$port" --case "$c"
  done
  # Many flooders at once, a quiet client answered meanwhile.
  out="$("$vqnet" hostile --port "$port" --case flood --peers 24 --quiet)" || { echo "failed: flood --peers 24 --quiet" >&2; exit 1; }
  case "$out" in
    *"24 of 24 flooders closed"*"quiet round trip median"*) ;;
    *) echo "failed: flood --peers 24 --quiet said: $out" >&2; exit 1 ;;
  esac
  run "$vqnet" load --port "$port" --clients 16 --seconds 2 --rate 50
  stop_serve
done

start_serve --bans on
run "$vqnet" hostile --port "$port" --case spam
stop_serve
run grep -rq "banned due to sQSSpamCheck" "$root/state"

for c in size600 unknown-id frame-long frame-short bad-body; do
  run test "$("$vqnet" client-hostile --case "$c" 2>/dev/null)" = dropped
done
echo ok
