#!/bin/sh
# The party subcommand, the traders' fixtures and the trade soak: an invitation accepted forms
# party 3 for both, a third member joins, picked-up gold is shared 34/33/33;
# a command above 9 is refused; the soak's items and gold stay as they began.
# Usage: PartyCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/s" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }

cat >"$work/in" <<'END'
player A level 9
player B level 9
player C
msg A 5D060002000000
msg B 5D080001000000
show A
show B
msg A 5E0603000000
msg C 5E0801000000
gold A 100
msg A 5D0A0002000000
bogus
END
"$vqsrv" "$work/s" party <"$work/in" >"$work/got" 2>"$work/err" || { fail "party: exit $?"; cat "$work/err"; }
grep -v '^s2c' "$work/got" >"$work/lines"
grep -q '^player A party 3 ' "$work/lines" || fail "A not in party 3: $(grep '^player A' "$work/lines")"
grep -q '^player B party 3 ' "$work/lines" || fail "B not in party 3: $(grep '^player B' "$work/lines")"
[ "$(grep '^gold ' "$work/lines" | tr '\n' ' ')" = "gold A 34 gold B 33 gold C 33 " ] ||
  fail "gold shares: $(grep '^gold ' "$work/lines" | tr '\n' ' ')"
[ "$(grep '^result' "$work/lines" | tail -1)" = "result 2" ] || fail "command 10: $(grep '^result' "$work/lines" | tail -1)"
grep -q '^error: unknown command bogus' "$work/lines" || fail "bad line: $(tail -1 "$work/lines")"
# The invitation's notice (0x5A kind 7, code 5) reached B.
grep -q '^s2c B 5A0702010000000500' "$work/got" || fail "no invitation notice to B"

# The two traders' fixtures: Ann with the helm, Bob with 5,000 gold.
"$vqsrv" "$work/s" char new --class 0 --name Ann --items hlm --out "$work/ann.vqs" 2>"$work/err" || fail "char new Ann"
"$vqsrv" "$work/s" char new --class 1 --name Bob --gold 5000 --out "$work/bob.vqs" 2>"$work/err" || fail "char new Bob"
"$vqsrv" "$work/s" char items "$work/ann.vqs" >"$work/ann" 2>"$work/err" || fail "char items Ann"
"$vqsrv" "$work/s" char items "$work/bob.vqs" >"$work/bob" 2>"$work/err" || fail "char items Bob"
grep -q '^item hlm q 2 seed [0-9]* page 0$' "$work/ann" || fail "Ann's helm: $(cat "$work/ann" | tr '\n' ' ')"
[ "$(tail -1 "$work/bob")" = "gold 5000 stash 0" ] || fail "Bob's gold: $(tail -1 "$work/bob")"
if "$vqsrv" "$work/s" char new --class 0 --name Zed --items zzz --out "$work/zed.vqs" 2>/dev/null; then
  fail "an unknown item code made a character"
fi

"$vqsrv" "$work/s" trade-soak --seed 3 --ops 3000 >"$work/soak" 2>"$work/err" || { fail "soak: exit $?"; cat "$work/err"; }
grep -q '"mismatches": 0}' "$work/soak" || fail "soak: $(cat "$work/soak")"
exit $fails
