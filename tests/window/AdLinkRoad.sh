#!/bin/sh
# The banner's link in a real window under a virtual X display, by
# lobby-ad.txt through SDL's event queue: the machine store names a
# recorder as the browser of HTML documents; a click on the service's banner
# hands the recorder exactly one word, the link, and the service hears the
# click opened. A script link is never handed on: the click fails and the
# service hears it failed.
# usage: AdLinkRoad.sh BINDIR
set -eu
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../scripts"
hall=""
fail() {
  echo "AdLinkRoad: $*" >&2
  cat "$d/root"/state/GameLogs/*.txt 2>/dev/null | grep "Lobby: \|Launcher: " | tail -n 15 >&2 || true
  tail -n 10 "$d/hall.err" >&2 2>/dev/null || true
  exit 1
}
check=AdLinkRoad
. "$here/WindowLib.sh"
trap '[ -z "$hall" ] || kill "$hall" 2>/dev/null || true; cleanup' EXIT
root="$d/root"
"$bin/vqhall" "$d/S" init --ad >/dev/null
printf '7 0 banner.pcx https://hall.example/ads/7?a=1&b=2\n' >"$d/S/ad.txt"
VHARUNE2_ROOT="$root" VQ_BIN_DIR="$bin" sh "$here/../../scripts/local-hall.sh" --port 0 "$d/S" --realm-port 0 \
  >"$d/hall.out" 2>"$d/hall.err" || fail "the service did not start"
hall=$(sed -n 's/^pid //p' "$d/hall.out")
rport=$(sed -n 's/^realm port //p' "$d/hall.out")
# The recorder: how many words it was given, then each on a line.
cat >"$d/record" <<EOR
#!/bin/sh
{ echo "\$#"; for a in "\$@"; do echo "\$a"; done; } >>"$d/recorded"
EOR
chmod +x "$d/record"
mkdir -p "$root/config"
printf '; machine store\n[SOFTWARE\\Classes\\.html]\n@=sz:webpage\n[SOFTWARE\\Classes\\webpage\\shell\\open\\command]\n@=sz:%s\n' \
  "$d/record" >"$root/config/machine.reg"
play() {
  env VHARUNE2_ROOT="$root" VHARUNE2_INSTALL_DIR="$d/kit" VQ_INPUT_SCRIPT="$scripts/$1" \
    timeout 120 "$bin/Game" -w >"$d/game.out" 2>&1 || fail "$1 ended badly: $(tail -n 5 "$d/game.out")"
}
play logon-new.txt
ticket=$("$bin/vqhall" "$d/S" ticket ana)
made=$("$bin/vqnet" realm "127.0.0.1:$rport" --ticket "$ticket" --realm Local create Hero 0) || fail "vqnet: $made"
[ "$made" = "status 0" ] || fail "the realm made no character: $made"
play lobby-ad.txt
log
grep -q "Lobby: ad 7 link opened" "$d/log" || fail "the banner's click opened nothing"
i=0
until [ -s "$d/recorded" ] || [ $i -ge 50 ]; do i=$((i + 1)); sleep 0.1; done
printf '1\nhttps://hall.example/ads/7?a=1&b=2\n' >"$d/want"
cmp -s "$d/want" "$d/recorded" || fail "the recorder was given: $(tr '\n' '|' <"$d/recorded" 2>/dev/null)"
grep -q "advertisement 7 clicked, opened" "$d/hall.err" "$d/hall.out" 2>/dev/null || fail "the service did not hear the click"

printf '8 0 banner.pcx javascript:alert(1)\n' >"$d/S/ad.txt"
rm -f "$d/recorded"
play lobby-ad.txt
log
grep -q "Lobby: ad 8 link failed" "$d/log" || fail "the script link was not refused"
[ ! -e "$d/recorded" ] || fail "the script link reached the browser: $(cat "$d/recorded")"
grep -q "advertisement 8 clicked, failed" "$d/hall.err" "$d/hall.out" 2>/dev/null || fail "the service did not hear the click failed"
echo "AdLinkRoad: the recorder got the link alone; the script link failed, as the service heard"
