#!/bin/sh
# The games subcommand against known answers: game ids, names, client lists,
# blocks, uploads, arena classes, the unbound sweep, the outgoing cap and the
# direct sends as the peer reads them. Usage: GamesCheck.sh VQSRV VQDATA
set -eu
vqsrv=$1
vqdata=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VHARUNE2_ROOT="$work/root"
mkdir -p "$VHARUNE2_ROOT"
"$vqdata" make "$work/data" >/dev/null
fails=0

check() {  # name: the answers to $work/in equal $work/want
  "$vqsrv" "$work/data" games <"$work/in" >"$work/got" 2>"$work/err" || { echo "$1: exit $?"; cat "$work/err"; fails=1; return; }
  if ! diff -u "$work/want" "$work/got" >"$work/diff"; then
    echo "$1: answers differ"; head -40 "$work/diff"; fails=1
  fi
}

# Ids 1-5, close 2, the next is 6; a name that differs only in case is taken.
printf '%s\n' 'game 1' 'game 2' 'game 3' 'game 4' 'game 5' ok 'game 6' 'game 7' 'refused name' 'refused name' >"$work/want"
printf 'create g1\ncreate g2\ncreate g3\ncreate g4\ncreate g5\nclose 2\ncreate g6\ncreate alpha\ncreate Alpha\ncreate ALPHA\n' >"$work/in"; check ids

# A ninth join is refused; the eight are listed newest first.
{
  echo 'game 1'; for i in 1 2 3 4 5 6 7 8 9; do echo "conn $i"; done
  for i in 1 2 3 4 5 6 7 8; do echo ok; done; echo refused
  echo 'game 1 room clients 8'; for i in 8 7 6 5 4 3 2 1; do echo "client $i p$i"; done; echo end
} >"$work/want"
{
  echo 'create room'; for i in 1 2 3 4 5 6 7 8 9; do echo connect; done
  for i in 1 2 3 4 5 6 7 8 9; do echo "join 1 $i p$i"; done; echo list
} >"$work/in"; check ninth

# All 1024 ids taken: refused; the id closed is the next one handed out.
{ for i in $(seq 1 1024); do echo "game $i"; done; echo 'refused ids'; echo ok; echo 'game 7'; } >"$work/want"
{ for i in $(seq 1 1024); do echo "create g$i"; done; echo 'create more'; echo 'close 7'; echo 'create more'; } >"$work/in"; check allids

# Messages never straddle blocks.
printf '%s\n' 'game 1' 'conn 1' 'conn 2' ok ok 'blocks 512' 'blocks 512 1' 'blocks 500' 'blocks 500 13' >"$work/want"
printf 'create g\nconnect\nconnect\njoin 1 1 a\njoin 1 2 b\nappend 1 512\nappend 1 1\nappend 2 500\nappend 2 13\n' >"$work/in"; check blocks

# Refused chunks free the partial image; a fresh upload works.
printf '%s\n' 'game 1' 'conn 1' ok 'partial 60' refused refused refused 'partial 50' refused 'partial 60' complete \
  refused refused ok 'conn 2' ok 'partial 6' complete >"$work/want"
printf 'create g\nconnect\njoin 1 1 a\nupload 1 100 60\nupload 1 100 41\nupload 1 0 1\nupload 1 8192 10\nupload 1 100 50\nupload 1 120 10\nupload 1 100 60\nupload 1 100 40\nupload 1 100 1\nupload 9 10 0\nleave 1\nconnect\njoin 1 2 b\nupload 2 10 6\nupload 2 10 4\n' >"$work/in"; check uploads

# Class 0 in an arena game with flag 0x100 names no template; 1 does.
printf '%s\n' 'game 1' 'conn 1' refused ok >"$work/want"
printf 'create ar arena 256 0\nconnect\njoin 1 1 a class 0\njoin 1 1 a class 1\n' >"$work/in"; check arena

# A connection without a record is closed at 30000 ms, not before.
printf '%s\n' 'conn 1' 'now 1029999' 'closed 0' open 'now 1030000' 'closed 1' closed >"$work/want"
printf 'connect\ntick 29999\nsweep\npeer 1\ntick 1\nsweep\npeer 1\n' >"$work/in"; check unbound

# Past 512 queued blocks the message is dropped and the connection closed.
{ echo 'game 1'; echo 'conn 1'; echo ok; for i in $(seq 1 512); do printf 'blocks'; for j in $(seq 1 "$i"); do printf ' 512'; done; echo; done
  echo open; echo dropped; echo closed; } >"$work/want"
{ echo 'create g'; echo connect; echo 'join 1 1 a'; for i in $(seq 1 512); do echo 'append 1 512'; done
  echo 'peer 1'; echo 'append 1 1'; echo 'peer 1'; } >"$work/in"; check cap

# The direct sends as the peer's cutter reads them; names cut to 15.
b2=b24e616d654c6f6e6765725468616e46$(printf '0%.0s' $(seq 1 66))03000700
printf '%s\n' 'conn 1' af01 end ok ok ok ok b0 b40f000000 06 "$b2" end >"$work/want"
printf 'connect\nsent 1\ndisconnect 1\njoinfail 1 15\nendgame 1\nlistentry 1 3 7 NameLongerThanFifteen\nsent 1\n' >"$work/in"; check sent

# Frames: the first step starts the schedule; an empty game at frame 1501
# and up closes at the next flush; shutdown tells the client and ends all.
{ echo 'game 1'; echo 'conn 1'; echo ok; echo 'frame 0'; echo 'frame 3'; echo 'flushed 1'; echo 'game 2'; echo 'frame 1503'
  echo 'game 1 g clients 1'; echo 'client 1 a'; echo 'game 2 h clients 0'; echo end; echo 'frame 1504'
  echo 'game 1 g clients 1'; echo 'client 1 a'; echo end; echo ok; echo af01; echo b0; echo 06; echo end; echo end; } >"$work/want"
{ echo 'create g type 0'; echo connect; echo 'join 1 1 a'; echo frame; echo 'frame 3'; echo 'flush force'; echo 'create h'
  echo 'frame 1500'; echo list; echo 'frame'; echo list; echo shutdown; echo 'sent 1'; echo list; } >"$work/in"; check frames
# A bad line stops the script with its number.
printf 'create g\nappend 1 513\n' >"$work/in"
"$vqsrv" "$work/data" games <"$work/in" >/dev/null 2>"$work/err" && { echo "bad line accepted"; fails=1; }
grep -q '^vqsrv: line 2: ' "$work/err" || { echo "bad line: no line number"; cat "$work/err"; fails=1; }

exit $fails
