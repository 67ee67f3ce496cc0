#!/bin/sh
# The char subcommand: a new character's header, a checksum edited by hand
# and summed again, and refused arguments and images. Usage: CharCheck.sh VQSRV VQDATA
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
field() { "$vqsrv" "$work/data" char dump "$work/$1" | sed -n "s/^$2 //p"; }

"$vqsrv" "$work/data" char new --class 3 --name Testa --expansion --hardcore --out "$work/a.vqs" || fail "new: exit $?"
[ "$(wc -c <"$work/a.vqs")" -eq 335 ] || fail "new: not 335 bytes"
[ "$(field a.vqs name)" = Testa ] || fail "new: name"
[ "$(field a.vqs class)" = 3 ] || fail "new: class"
[ "$(field a.vqs charflags)" = 0x0025 ] || fail "new: flags $(field a.vqs charflags)"
[ "$(field a.vqs checksum-ok)" = 1 ] || fail "new: checksum"
# One byte of the checksum edited: refused until summed again.
printf '\001' | dd of="$work/a.vqs" bs=1 seek=12 conv=notrunc 2>/dev/null
[ "$(field a.vqs checksum-ok)" = 0 ] || fail "edited checksum still matches"
"$vqsrv" "$work/data" char resum "$work/a.vqs" || fail "resum: exit $?"
[ "$(field a.vqs checksum-ok)" = 1 ] || fail "resum: checksum"
# Bytes appended: resum stores the new size.
printf 'xyz' >>"$work/a.vqs"
"$vqsrv" "$work/data" char resum "$work/a.vqs"
[ "$(field a.vqs size)" = 338 ] || fail "resum: size"

for args in "new --class 7 --name X --out $work/b.vqs" "new --class 1 --name SixteenCharsLong --out $work/b.vqs" \
  "new --class 1 --out $work/b.vqs" "new --class 1 --name X" "bogus"; do
  set +e; "$vqsrv" "$work/data" char $args 2>/dev/null; rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "char $args: exit $rc, not 1"
done
[ ! -e "$work/b.vqs" ] || fail "a refused new wrote a file"
printf 'short' >"$work/c.vqs"
set +e; "$vqsrv" "$work/data" char dump "$work/c.vqs" 2>/dev/null; rc=$?; set -e
[ "$rc" -eq 2 ] || fail "dump of a short image: exit $rc, not 2"
exit $fails
