#!/bin/sh
# Two players trade and form a party in a hosted game, each a real client: a
# host and the bots Ann (an amazon with the kit's helm) and Bob (a sorceress
# with 5,000 gold), made by "vqsrv char new". Ann clicks Bob, and their
# request files play the trade window,
# the party panel and the chat line through the client's own senders.
#   road: the helm goes for 500 gold; both rosters show the party; Bob's trace
#     holds the line to everyone and the whisper, Ann's the whisper's echo; the
#     host sent both the trade's close after an exchange (0x77 code 13); the
#     saves after it hold the traded helm (same seed) and gold on the other
#     side, the union of the item keys as before.
#   bob-killed: Bob's bot is killed after both offered; host-killed: the host is
#     killed after Ann's offer. Each time both saves hold exactly their items
#     and gold from before the trade.
# usage: TradeRoadCheck.sh road|bob-killed|host-killed VQPLAY VQDATA VQSRV SCRIPTS
set -eu
mode="$1"; play="$2"; vqdata="$3"; vqsrv="$4"; scripts="$5"
check="TradeRoadCheck $mode"
dump="out err log roster"
. "$(dirname "$0")/HostedLib.sh"

# The bots' characters, in the save folders their own roots give them.
save_of() { find "$VHARUNE2_ROOT/bot-$1" -name "$1.vqs" 2>/dev/null | head -n 1; }
fixture() { # NAME OPTIONS...
  _n="$1"; shift
  "$vqsrv" "$d/data" char new --name "$_n" --out "$d/$_n.vqs" "$@" >/dev/null ||
    fail "char new $_n failed"
  _dir="$VHARUNE2_ROOT/bot-$_n/$savedir"
  mkdir -p "$_dir"
  cp "$d/$_n.vqs" "$_dir/$_n.vqs"
}
# Where a bot's state root keeps its saves (as the game's settings give it).
savedir="data/save"
items() { "$vqsrv" "$d/data" char items "$1" || fail "char items $1 failed"; }
keys() { items "$1" | awk '$1 == "item" { print $2, $4, $6 }' | sort; }
gold() { items "$1" | awk '$1 == "gold" { print $2 }'; }
fixture Ann --items hlm --class 0 --expansion
fixture Bob --gold 5000 --class 0 --expansion
keys "$d/Ann.vqs" >"$d/ann.keys0"
keys "$d/Bob.vqs" >"$d/bob.keys0"
grep -q '^hlm ' "$d/ann.keys0" || fail "Ann's fixture holds no helm"
annGold0=$(gold "$d/Ann.vqs"); bobGold0=$(gold "$d/Bob.vqs")

start_host "$play" --seconds 90 --trace "$d/h.txt"
bot() { # NAME SECONDS ARGS...
  _n="$1"; _s="$2"; shift 2
  status=0
  "$play" "$d/data" bot --connect "127.0.0.1:$port" --name "$_n" --seconds "$_s" --roster "$d/$_n.roster" --state "$d/$_n.state" \
    --trace "$d/$_n.trace" --log "$d/$_n.log" "$@" >"$d/$_n.out" 2>"$d/$_n.err" &
  echo $! >"$d/$_n.pid"
  wait $! || status=$?
  echo "exit $status" >>"$d/$_n.out"
}
bot Bob 66 --requests "$scripts/trade-bob.req" & bobRun=$!; pids="$pids $bobRun"
sleep 1
bot Ann 66 --script "$scripts/trade-ann.txt" --requests "$scripts/trade-ann.req" & annRun=$!; pids="$pids $annRun"

# Waits (at most 60 s) for a line matching the pattern in the file.
await() { # FILE PATTERN WHAT
  _i=0
  until grep -q "$2" "$1" 2>/dev/null; do
    _i=$((_i + 1)); [ $_i -lt 600 ] || fail "never $3"; sleep 0.1
  done
}
case "$mode" in
  bob-killed)
    await "$d/Bob.log" 'request [0-9]* gold 500$' "Bob offered his gold"
    sleep 1
    kill -KILL "$(cat "$d/Bob.pid")" 2>/dev/null || true
    ;;
  host-killed)
    await "$d/Ann.log" 'offer hlm: to the trade grid' "Ann offered her helm"
    sleep 1
    kill -KILL "$host" 2>/dev/null || true
    ;;
esac
wait "$annRun" 2>/dev/null || true
wait "$bobRun" 2>/dev/null || true
if [ "$mode" != host-killed ]; then kill -TERM "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; fi

ann=$(save_of Ann); bob=$(save_of Bob)
[ -n "$ann" ] && [ -n "$bob" ] || fail "a bot's save is gone"
keys "$ann" >"$d/ann.keys1"
keys "$bob" >"$d/bob.keys1"
annGold1=$(gold "$ann"); bobGold1=$(gold "$bob")
if [ "$mode" != road ]; then
  cmp -s "$d/ann.keys0" "$d/ann.keys1" || fail "Ann's items changed: $(cat "$d/ann.keys1")"
  cmp -s "$d/bob.keys0" "$d/bob.keys1" || fail "Bob's items changed: $(cat "$d/bob.keys1")"
  [ "$annGold1" = "$annGold0" ] && [ "$bobGold1" = "$bobGold0" ] ||
    fail "the gold changed: Ann $annGold0 -> $annGold1, Bob $bobGold0 -> $bobGold1"
  echo "$check: ok"
  exit 0
fi

for n in Ann Bob; do grep -q '^exit 0$' "$d/$n.out" || fail "$n did not leave cleanly"; done
grep -q 'offer hlm: to the trade grid' "$d/Ann.log" || fail "Ann's helm never reached the trade grid"
# The helm changed hands with its seed; the union of the keys stands.
helm=$(grep '^hlm ' "$d/ann.keys0")
grep -qx "$helm" "$d/ann.keys1" && fail "Ann still holds the helm"
grep -qx "$helm" "$d/bob.keys1" || fail "Bob does not hold Ann's helm: $(cat "$d/bob.keys1")"
sort "$d/ann.keys0" "$d/bob.keys0" >"$d/union0"
sort "$d/ann.keys1" "$d/bob.keys1" >"$d/union1"
cmp -s "$d/union0" "$d/union1" || fail "the union of the item keys changed"
[ "$annGold1" -eq $((annGold0 + 500)) ] || fail "Ann's gold $annGold0 -> $annGold1, not 500 more"
[ "$bobGold1" -eq $((bobGold0 - 500)) ] || fail "Bob's gold $bobGold0 -> $bobGold1, not 500 less"
# The host closed the trade after an exchange for two clients.
[ "$(awk '$3 == "s2c" && $5 == "770d" { print $1 }' "$d/h.txt" | sort -u | wc -l)" -eq 2 ] ||
  fail "the host did not send 0x77 code 13 to both"
# Lines by kind (the byte after the id) in a bot's trace.
kinds() { awk '$2 == "s2c" && $3 == "26" { print substr($4, 3, 2) }' "$d/$1.trace" | sort -u | tr '\n' ' '; }
has_kind() { case " $(kinds "$1")" in *" $2 "*) return 0 ;; esac; return 1; }
has_kind Bob 01 || fail "Bob's trace lacks the line to everyone (0x26 kind 1): $(kinds Bob)"
has_kind Bob 02 || fail "Bob's trace lacks the whisper (0x26 kind 2): $(kinds Bob)"
has_kind Ann 06 || fail "Ann's trace lacks the whisper's echo (0x26 kind 6): $(kinds Ann)"
# Both rosters came to hold Ann and Bob in one party.
for r in Ann Bob; do
  awk '{ a = b = ""
         for (i = 5; i <= NF; i++) { n = split($i, f, ":"); if (n == 5 && f[2] == "Ann") a = f[5]; if (n == 5 && f[2] == "Bob") b = f[5] }
         if (a != "" && a == b) found = 1 }
       END { exit !found }' "$d/$r.roster" || fail "$r's roster never held Ann and Bob in one party"
done
echo "$check: ok"
