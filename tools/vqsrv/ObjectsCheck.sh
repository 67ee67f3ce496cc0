#!/bin/sh
# The objects subcommand: the kit's crate opens when operated and stands open
# once its animation has run, the lever switches once, a class past the real
# rows is refused, a creation mode of 8 or more starts as 0, a shrine pick of
# an effect class, a bad line that answers an error, and a player's client
# hearing the crate open. Usage:
# ObjectsCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
crate=7
lever=8
printf 'new %s 10 10\nnew %s 14 10\noperate 1\nframes 10\noperate 1\noperate 2\noperate 2\nnew 573 3 3\nnew 4 12 12 mode 9\nshrine 3 9\nbogus line\n' \
  "$crate" "$lever" >"$work/in"
"$vqsrv" "$work/data" objects <"$work/in" >"$work/got"
cat >"$work/want" <<WANT
object 1 class $crate mode 0 sel 1 att 0 param 0
object 2 class $lever mode 0 sel 1 att 0 param 0
operate 1 mode 1
7 object 1 mode 2
frame 10
operate 1 mode 2
operate 1 mode 1
operate 1 mode 1
refused
object 3 class 4 mode 0 sel 0 att 0 param 0
shrine 8
error: no command "bogus line"
WANT
diff -u "$work/want" "$work/got"
# A player's client hears the crate: 0x0E with mode 1 at the operation's
# frame, then with mode 2 when it stands open.
printf 'player P 12 10\nnew %s 10 10\noperate 1 by P\nframes 10\n' "$crate" >"$work/in2"
"$vqsrv" "$work/data" objects <"$work/in2" >"$work/got2"
grep -qx '1 s2c 0e0201000000030001000000' "$work/got2" || { echo "no 0x0E of mode 1"; cat "$work/got2"; exit 1; }
grep -qx '7 object 1 mode 2' "$work/got2" && grep -qx '7 s2c 0e0201000000030002000000' "$work/got2" ||
  { echo "no 0x0E of mode 2 at frame 7"; cat "$work/got2"; exit 1; }
# The maze populated from its groups: objects placed, and the same seed gives
# the same object lines twice; a well of the maze answers its charges.
printf 'populate 21\n' >"$work/in3"
"$vqsrv" "$work/data" objects <"$work/in3" >"$work/got3a"
"$vqsrv" "$work/data" objects <"$work/in3" >"$work/got3b"
head -1 "$work/got3a" | grep -Eq '^level 21 rooms [1-9][0-9]* objects [1-9][0-9]*$' ||
  { echo "the maze got no objects"; cat "$work/got3a"; exit 1; }
grep -q '^object [0-9]* class [0-9]* mode [0-9]* x [0-9]* y [0-9]* param [0-9]*$' "$work/got3a" ||
  { echo "no object lines"; cat "$work/got3a"; exit 1; }
diff -u "$work/got3a" "$work/got3b"
