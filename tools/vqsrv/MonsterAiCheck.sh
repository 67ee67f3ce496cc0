#!/bin/sh
# The monster AI through the monsters subcommand: a husk a few squares from a
# player chases him (mode 2) and strikes (mode 4) within 200 frames, and the
# player's life falls; the same script twice gives the same answers; `ai`
# shows the husk's row, search mode and think, and `assign` takes the AI
# states 0-17 only. Usage: MonsterAiCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0
fail() { echo "$1"; fails=1; }
run() {  # the lines of $work/in answered into $work/got
  "$vqsrv" "$work/data" monsters "$@" <"$work/in" >"$work/got" 2>"$work/err" || {
    echo "exit $?"; cat "$work/err"; fails=1; : >"$work/got"; }
}

printf 'level 21\nentry\n' >"$work/in"
run
set -- $(sed -n 's/^entry //p' "$work/got")
ex=$1
ey=$2

# The chase and the strike.
printf 'level 21\nspawn husk %s %s\nplayer %s %s\nstat 0 1 7 2560000\nstat 0 1 6 2560000\n' \
  $ex $ey $((ex + 8)) $ey >"$work/in"
printf 'ai 1\nframes 200\nstat 0 1 6\n' >>"$work/in"
run
cp "$work/got" "$work/first"
run
cmp -s "$work/first" "$work/got" || { fail "two runs differ"; diff -u "$work/first" "$work/got" || true; }
sed -n 6p "$work/got" | grep -Eq '^ai 1 state 0 row 2 search 1 think AiThinkMeleeOrIdle values 0 0 0 flags 0x0 owner 1 -1 followers 0 commands -$' ||
  fail "ai: $(sed -n 6p "$work/got")"
modes=$(grep '^[0-9]* 1 mode ' "$work/got" | sed 's/.* mode //' | tr '\n' ' ')
case "$modes" in
  "2 "*4*) ;;
  *) fail "the husk went to modes $modes, not a walk then a strike" ;;
esac
life=$(sed -n 's/^stat 6 //p' "$work/got")
[ "${life:-2560000}" -lt 2560000 ] || fail "the player's life did not fall: $life"
# After its first target the husk has flag 0x8.
printf 'level 21\nspawn husk %s %s\nplayer %s %s\nframes 20\nai 1\n' $ex $ey $((ex + 8)) $ey >"$work/in"
run
grep -q '^ai 1 state 0 row 2 .* flags 0x8 ' "$work/got" || fail "ai after a target: $(tail -1 "$work/got")"

# Assignment: a state of the override table, then states outside it.
printf 'level 21\nspawn husk %s %s\nassign 1 1\nai 1\nassign 1 18\nassign 1 -1\nassign 1\nai 7\n' $ex $ey >"$work/in"
run
[ "$(sed -n 3p "$work/got")" = ok ] || fail "assign 1: $(sed -n 3p "$work/got")"
sed -n 4p "$work/got" | grep -q '^ai 1 state 1 row 1 search 0 think AiThinkDefault ' || fail "ai: $(sed -n 4p "$work/got")"
[ "$(sed -n 5,6p "$work/got" | tr '\n' ' ')" = "refused refused " ] || fail "assign out of range: $(sed -n 5,6p "$work/got")"
[ "$(sed -n 7p "$work/got")" = "error: assign: takes ID STATE" ] || fail "assign without a state: $(sed -n 7p "$work/got")"
[ "$(sed -n 8p "$work/got")" = "error: ai: no monster 7" ] || fail "ai of no monster: $(sed -n 8p "$work/got")"
exit $fails
