#!/bin/sh
# A realm game of the local service: a character made through the realm joins
# the game the realm hands out, plays and leaves, and its image goes back to
# the store, where it still loads. A reused or forged join, another account's
# join naming this character and a stored image that fails its header check
# are each refused with a line of the service, and lose nothing: the stored
# character stays as it was and the next good join is served.
# usage: RealmGameCheck.sh VQHALL VQNET VQPLAY VQDATA VQSRV
set -eu
hall="$1"; net="$2"; play="$3"; vqdata="$4"; srv="$5"
d=$(mktemp -d)
service=""
trap '[ -n "$service" ] && { kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; }; rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
mkdir -p "$VHARUNE2_ROOT"
fail() {
  echo "RealmGameCheck: $*" >&2
  for f in "$d"/*.out "$d"/*.err; do [ -f "$f" ] && { echo "== $f" >&2; tail -20 "$f" >&2; }; done
  exit 1
}
"$vqdata" make "$d/data" >/dev/null
S="$d/S"
echo Hidden42 | "$hall" "$S" account add ana
echo Other77 | "$hall" "$S" account add bob
"$hall" "$S" serve --realm-port 0 --game-port 0 --data "$d/data" >"$d/serve.out" 2>"$d/serve.err" &
service=$!
i=0
until grep -q '^game port ' "$d/serve.out"; do
  i=$((i + 1)); [ $i -lt 600 ] || fail "the service printed no game port"; sleep 0.1
done
rport=$(awk '/^realm port /{ print $3 }' "$d/serve.out")
gport=$(awk '/^game port /{ print $3 }' "$d/serve.out")
# A join through the realm: "TOKEN:HASH" of its reply.
join() {
  out=$("$net" realm "127.0.0.1:$rport" --ticket "$("$hall" "$S" ticket "$1")" join G1)
  echo "$out" | awk '/^joined /{ print $4 ":" $6 }'
}
image() { # ACCOUNT NAME FILE: the stored image
  python3 - "$S/hall.db" "$1" "$2" "$3" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
row = db.execute("SELECT c.image FROM characters c JOIN accounts a ON a.id = c.account"
                 " WHERE a.name = ? AND c.name = ?", (sys.argv[2], sys.argv[3])).fetchone()
open(sys.argv[4], "wb").write(row[0] if row else b"")
PY
}
bot() { # OUT TOKEN:HASH SECONDS: runs the bot as Ana, "exit N" appended
  status=0
  timeout 120 "$play" "$d/data" bot --connect "127.0.0.3:$gport" --realm-join "$2" --name Ana \
    --seconds "$3" >"$d/$1.out" 2>"$d/$1.err" || status=$?
  echo "exit $status" >>"$d/$1.out"
}

made=$("$net" realm "127.0.0.1:$rport" --ticket "$("$hall" "$S" ticket ana)" create Ana 0 chars create-game G1 join G1)
printf '%s\n' "$made" | grep -qx 'joined 127.0.0.3 token [1-9][0-9]* hash [0-9]*' || fail "the realm join: $made"
proof=$(printf '%s\n' "$made" | awk '/^joined /{ print $4 ":" $6 }')
image ana Ana "$d/new.vqs"

bot good "$proof" 6
grep -qx 'exit 0' "$d/good.out" || fail "the realm join did not play and leave cleanly"
grep -q '^joined 1 ' "$d/good.out" || fail "the bot did not join"
grep -q 'game [0-9]*: ana/Ana admitted' "$d/serve.err" || fail "no line for the admitted join"
grep -q 'game [0-9]*: Ana entered at level 1' "$d/serve.err" || fail "the host was not told the player entered"
"$net" realm "127.0.0.1:$rport" --ticket "$("$hall" "$S" ticket ana)" chars | grep -qx 'char Ana class 0' ||
  fail "the realm lists no Ana"
image ana Ana "$d/played.vqs"
cmp -s "$d/new.vqs" "$d/played.vqs" && fail "the store still holds the new character: nothing was saved back"
[ "$("$srv" "$d/data" char check "$d/played.vqs")" = ok ] || fail "the saved image does not load"

# Refused joins: each with its line, none touching the stored character.
token=${proof%%:*}; hash=${proof#*:}
bot reused "$proof" 5
forgedhash=$(( (hash + 1) % 4294967296 ))
bot forged "$token:$forgedhash" 5
bot account "$(join bob)" 5
for b in reused forged account; do
  grep -qx 'exit 3' "$d/$b.out" || fail "the $b join was not refused"
done
grep -q "hash $hash: the join was used already" "$d/serve.err" || fail "no line for the reused join"
grep -q "hash $forgedhash: the realm handed out no join of this game" "$d/serve.err" || fail "no line for the forged join"
grep -q "account bob has no character Ana in realm" "$d/serve.err" || fail "no line for bob's join"
image ana Ana "$d/after.vqs"
cmp -s "$d/played.vqs" "$d/after.vqs" || fail "a refused join changed the stored character"

# A stored image broken in its checksum: refused, and kept as it is.
python3 - "$S/hall.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
img = bytearray(db.execute("SELECT image FROM characters WHERE name = 'Ana'").fetchone()[0])
img[12] ^= 0x40
db.execute("UPDATE characters SET image = ? WHERE name = 'Ana'", (bytes(img),))
db.commit()
PY
image ana Ana "$d/broken.vqs"
bot broken "$(join ana)" 5
grep -qx 'exit 3' "$d/broken.out" || fail "a broken image was played"
grep -q "the stored image of Ana fails its header check (its checksum does not match)" "$d/serve.err" ||
  fail "no line for the broken image"
image ana Ana "$d/kept.vqs"
cmp -s "$d/broken.vqs" "$d/kept.vqs" || fail "the refused image was changed"

kill -TERM "$service"
status=0; wait "$service" || status=$?
service=""
[ "$status" = 0 ] || fail "the service ended with $status"
echo "RealmGameCheck: ok"
