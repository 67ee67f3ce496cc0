#!/bin/sh
# Request files the probe refuses before anything runs: each bad line gives
# exit 1 and "FILE line N: why" on standard error, for run and bot alike;
# every request in each time form is taken (a bad line after them all is the
# first refused).
# usage: RequestsCheck.sh VQPLAY
set -eu
play="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
mkdir -p "$VHARUNE2_ROOT" "$d/data"
fail() { echo "RequestsCheck: $*" >&2; exit 1; }

# refused FILE N WHY: run and bot refuse the file at line N for that reason.
refused() {
  for cmd in run bot; do
    status=0
    "$play" "$d/data" $cmd $([ $cmd = bot ] && echo --connect 127.0.0.1:1 --name Ann) --requests "$1" \
      >/dev/null 2>"$d/err" || status=$?
    [ "$status" -eq 1 ] || fail "$cmd took line $2 of $1 (exit $status)"
    grep -qF "$(basename "$1") line $2: $3" "$d/err" || fail "$cmd: line $2 gave $(cat "$d/err"), not \"$3\""
  done
}

# LINE|WHY: the file holds a good line, then LINE.
while IFS='|' read -r line why; do
  printf '10 trade-accept\n%s\n' "$line" >"$d/bad.req"
  refused "$d/bad.req" 2 "$why"
done <<'CASES'
trade-accept|not STEP REQUEST or +N REQUEST
x trade-accept|not STEP REQUEST or +N REQUEST
after trade-accept|not after K REQUEST
+ trade-accept|not STEP REQUEST or +N REQUEST
10 wave|no request wave
10 gold|gold takes 1 argument(s)
10 gold lots|gold takes a number
10 gold 4294967296|gold takes a number
10 offer helmet|offer takes a code of 1-4 characters
10 invite "Bob"|invite takes a NAME
10 hostile Bob 2|hostile takes 0 or 1
10 chat hello|chat takes a "TEXT"
10 chat "hello|a text without its closing quote
10 whisper "hi"|whisper takes 2 argument(s)
10 trade-ok now|trade-ok takes 0 argument(s)
10 waypoint|waypoint takes 1 argument(s)
10 waypoint town|waypoint takes a number
10 panel-item 17 3|panel-item takes 1 argument(s)
10 merc-item|merc-item takes 1 argument(s)
10 merc-item head|merc-item takes a number
10 transmute now|transmute takes 0 argument(s)
10 cube-close 1|cube-close takes 0 argument(s)
10 hire|hire takes 1 argument(s)
10 hire first|hire takes a number
10 resurrect now|resurrect takes 0 argument(s)
10 stash-open 267|stash-open takes 0 argument(s)
10 deposit|deposit takes 1 argument(s)
10 withdraw all|withdraw takes a number
CASES

cat >"$d/good.req" <<'REQ'
# every request, each time form
10 trade-accept
after 2 trade-cancel
+5 offer hlm
20 gold 500
20 trade-ok
20 invite Bob
20 join Bob
20 leave-party
20 hostile Bob 1
20 chat "a \"quoted\" line"
20 whisper Bob "hi"
20 overhead "up here"
20 waypoint 21
20 panel-item 17
20 merc-item 4
20 transmute
20 cube-close
20 hire 0
20 resurrect
20 stash-open
20 deposit 500
20 withdraw 200
20 nothing
REQ
refused "$d/good.req" 24 "no request nothing"
echo "RequestsCheck: ok"
