#!/bin/sh
# The party roster of three real clients in one hosted game: the host and two
# bots each print their roster as it changes. Once all three are in, every
# roster holds the same three players (the id each client has for itself,
# name, class and level), its own entry first; BotB's leave takes it out of
# the others' rosters, BotA's out of the host's.
# usage: RosterCheck.sh VQPLAY VQDATA
set -eu
play="$1"; vqdata="$2"
check=RosterCheck
dump="txt out"
. "$(dirname "$0")/HostedLib.sh"

start_host "$play" --seconds 25 --roster "$d/Host.txt"
bot() { # NAME SECONDS
  status=0
  "$play" "$d/data" bot --connect "127.0.0.1:$port" --name "$1" --seconds "$2" --roster "$d/$1.txt" \
    >"$d/$1.out" 2>"$d/$1.err" || status=$?
  echo "exit $status" >>"$d/$1.out"
}
bot BotA 16 & pids="$pids $!"
bot BotB 8 & pids="$pids $!"
wait
for n in BotA BotB; do grep -q '^exit 0$' "$d/$n.out" || fail "$n did not leave cleanly"; done

# A client's own id: the first field after "own".
own() { awk 'NR == 1 { print $3 }' "$d/$1.txt"; }
# The first line holding three players, its entries sorted, and its first entry.
full() { awk 'NF == 7 { for (i = 5; i <= 7; i++) print $i; exit }' "$d/$1.txt" | sort; }
head_of() { awk 'NF == 7 { print $5; exit }' "$d/$1.txt"; }
want=""
for n in Host BotA BotB; do
  [ -s "$d/$n.txt" ] || fail "$n printed no roster"
  id=$(own "$n")
  [ -n "$id" ] && [ "$id" != "-" ] || fail "$n has no own player"
  # Each client's own entry, as it holds it.
  entry=$(full "$n" | grep "^$id:$n:" || true)
  [ -n "$entry" ] || fail "$n never held all three players with its own entry $id"
  [ "$(head_of "$n")" = "$entry" ] || fail "$n's own entry is not first"
  want="$want$entry
"
done
want=$(printf '%s' "$want" | sort)
for n in Host BotA BotB; do
  [ "$(full "$n")" = "$want" ] || fail "$n's roster differs from the players' own entries"
done

# The leaves: BotB is gone from BotA's roster and the host's, then BotA from the host's.
b=$(own BotB); h=$(own Host)
last() { tail -n 1 "$d/$1.txt" | cut -d' ' -f5-; }
[ "$(last BotA | tr ' ' '\n' | sort)" = "$(printf '%s\n' "$want" | grep -v "^$b:")" ] ||
  fail "BotA's last roster is not the host and itself"
case "$(last BotA)" in "$(own BotA):"*) ;; *) fail "BotA's own entry is not first after the leave" ;; esac
awk -v b="$b" 'NF == 6 && index($0, " " b ":") == 0 { found = 1 } END { exit !found }' "$d/Host.txt" ||
  fail "the host never held two players without BotB"
[ "$(last Host)" = "$(printf '%s\n' "$want" | grep "^$h:")" ] || fail "the host's roster is not its own entry alone at the end"
echo "RosterCheck: ok"
