#!/bin/sh
# A pet and a mercenary beside the Amazon in a real run: once she stands in
# the maze, the server script makes a husk her pet (as a class skill makes
# one) and hires a rogue as her mercenary at level 10; she walks north and
# back. Both answers name new monsters, the pet walks and strikes, the
# mercenary's stat values (0x9E with its id) reach her client, its
# portrait is drawn, and the traces agree.
# usage: PetsBesideCheck.sh VQPLAY VQDATA SCRIPT SERVER-SCRIPT
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1"); vqdata="$2"; script=$(absolute "$3"); srv=$(absolute "$4")
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export VHARUNE2_ROOT="$d/root"
"$vqdata" make "$d/data" >/dev/null
fail() { echo "PetsBesideCheck: $*" >&2; exit 1; }

cd "$d"
"$play" "$d/data" run --seed 7 --frames 1200 --script "$script" --server-script "$srv" --trace t --server-trace u \
  --units n --log l 2>err || fail "the run did not exit 0: $(tail -3 err)"
pet=$(awk '$2 == "server" && $3 == "pet" { print $NF; exit }' l)
merc=$(awk '$2 == "server" && $3 == "hire" { print $NF; exit }' l)
[ -n "$pet" ] && [ "$pet" -gt 0 ] 2>/dev/null || fail "no pet was made: $(grep server l)"
[ -n "$merc" ] && [ "$merc" -gt 0 ] 2>/dev/null || fail "no mercenary was hired: $(grep server l)"

# The pet walks (mode 2) and strikes (mode 4 or 5) after it was made, as
# the husk's own AI row has it fight beside her; the mercenary is listed by
# her client from its making on.
modes() { awk -v id="$1" '$2 == "monster" && $3 == id { print $7 }' n | sort -u | tr '\n' ' '; }
pm=$(modes "$pet")
case " $pm" in *" 2 "*) ;; *) fail "the pet never walked (modes $pm)" ;; esac
case " $pm" in *" 4 "*|*" 5 "*) ;; *) fail "the pet never struck (modes $pm)" ;; esac
[ -n "$(modes "$merc")" ] || fail "the client never listed mercenary $merc"
# The portrait row shows the mercenary with its life.
grep -q "hire portrait $merc life " l || fail "the mercenary's portrait was never drawn"
# 0x9E: stat at byte 1, the mercenary's id at bytes 2-5.
le32() { printf '%02x%02x%02x%02x' $(($1 % 256)) $(($1 / 256 % 256)) $(($1 / 65536 % 256)) $(($1 / 16777216)); }
awk -v id="$(le32 "$merc")" '$2 == "s2c" && $3 == "9e" && substr($4, 5, 8) == id { f = 1 } END { exit !f }' t ||
  fail "no stat value of mercenary $merc reached the client"
"$play" compare t u >/dev/null || fail "the traces differ: $("$play" compare t u || true)"
echo "PetsBesideCheck: pet $pet modes $pm, mercenary $merc"
