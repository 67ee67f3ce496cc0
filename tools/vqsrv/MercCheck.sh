#!/bin/sh
# Mercenary stats through the monsters subcommand: a rogue hired by a player
# at level 1, then set to levels 1, 10 and 30, reports the fourteen values its
# owner's client is sent; each equals merc_stats_model's reading of the kit's
# hireling table (the classic rows of hireling id 0). Hires for a monster that
# is no player's, and for a player that is not there, answer errors; a pet
# made for the player is its own. A hired mercenary of either kit class with
# two husks beside it strikes them and kills both.
# Usage: MercCheck.sh VQSRV VQDATA HIRELING_TXT
set -eu
vqsrv=$1
vqdata=$2
table=$3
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

# The formulas read straight from the table's columns: the row of the
# highest level not above L (the first when all are), dl = L - its level;
# every division toward zero; life in 256ths at least 10240; experience
# (n + 1) n n exp/lvl for this level and the next.
merc_stats_model() {  # ID LEVEL
  awk -F'\t' -v id="$1" -v L="$2" '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["version"] == 0 && $col["id"] == id {
      lv = $col["level"] + 0
      if (!have || (lv <= L && lv > best) || (best > L && lv < best)) { best = lv; have = 1; for (i = 1; i <= NF; i++) row[i] = $i }
    }
    function c(name) { return row[col[name]] + 0 }
    function atleast(v, m) { return v < m ? m : v }
    function cubic(n, m) { return (n + 1) * n * n * m }
    END {
      dl = L - c("level")
      life = atleast((c("hp") + c("hp/lvl") * dl) * 256, 10240)
      res = atleast(c("resist") + int(c("resist/lvl") * dl / 4), 0)
      printf "merc %s level %d stats 12:%d,0:%d,2:%d,7:%d,6:%d,31:%d,13:%.0f,30:%.0f,21:%d,22:%d,39:%d,41:%d,43:%d,45:%d\n",
        ENVIRON["merc"], L, L, atleast(c("str") + int(c("str/lvl") * dl / 8), 10),
        atleast(c("dex") + int(c("dex/lvl") * dl / 8), 10), life, life,
        atleast(c("defense") + c("def/lvl") * dl, 0), cubic(L, c("exp/lvl")), cubic(L + 1, c("exp/lvl")),
        atleast(c("dmg-min") + int(c("dmg/lvl") * dl / 8), 0), atleast(c("dmg-max") + int(c("dmg/lvl") * dl / 8), 1),
        res, res, res, res
    }' "$table"
}

printf 'level 21\nentry\n' >"$work/in"
run
set -- $(sed -n 's/^entry //p' "$work/got")
ex=$1
ey=$2

printf 'level 21\nplayer %s %s\nspawn 271 %s %s\nhire 1 1 0 1\nmerclevel 1 1\nmerclevel 1 10\nmerclevel 1 30\n' \
  $ex $ey $((ex + 3)) $ey >"$work/in"
run
merc=$(sed -n 's/^monster //p' "$work/got")
export merc
[ "$(sed -n 4p "$work/got")" = ok ] || fail "hire: $(sed -n 4p "$work/got")"
: >"$work/want"
for level in 1 10 30; do merc_stats_model 0 $level >>"$work/want"; done
sed -n '5,$p' "$work/got" >"$work/stats"
[ -s "$work/want" ] && diff -u "$work/want" "$work/stats" || fail "merclevel: the stats differ from the table's formulas"

# Refusals: the hired one is no player; nobody has id 9.
printf 'level 21\nplayer %s %s\nspawn 271 %s %s\nhire 1 1 0 1\nhire %s 1 0 1\nmerclevel 9 3\nhire 1 1 0 0\n' \
  $ex $ey $((ex + 3)) $ey 9 >"$work/in"
run
[ "$(sed -n 5p "$work/got")" = "error: hire: no player 9" ] || fail "hire for nobody: $(sed -n 5p "$work/got")"
[ "$(sed -n 6p "$work/got")" = "error: merclevel: no player 9" ] || fail "merclevel of nobody: $(sed -n 6p "$work/got")"
case "$(sed -n 7p "$work/got")" in "error: hire: takes"*) ;; *) fail "level 0 hire: $(sed -n 7p "$work/got")" ;; esac

# A pet made beside the player is the player's (owner type 0) and thinks by
# its class's own AI row; an unknown class and a missing player are refused.
printf 'level 21\nplayer %s %s\npet 1 husk\npet 1 nosuch\npet 9 husk\n' $ex $ey >"$work/in"
run
set -- $(sed -n 3p "$work/got")
[ "${1:-}" = ok ] || fail "pet: $(sed -n 3p "$work/got")"
pet=${2:-0}
[ "$(sed -n 4p "$work/got")" = "error: pet: no class nosuch" ] || fail "pet of no class: $(sed -n 4p "$work/got")"
[ "$(sed -n 5p "$work/got")" = "error: pet: no player 9" ] || fail "pet for nobody: $(sed -n 5p "$work/got")"
printf 'level 21\nplayer %s %s\npet 1 husk\nai %s\n' $ex $ey "$pet" >"$work/in"
run
case "$(sed -n 4p "$work/got")" in "ai $pet state 0 "*" owner 0 1 "*) ;; *) fail "the pet's AI: $(sed -n 4p "$work/got")" ;; esac
# The kit's hirelings fight for their owner outside town: the act-1 class of
# hireling id 0 and the spear guard of id 1, each hired at level 10, strike
# the husks a few squares away (mode 4 on them) until both lie dead.
for kind in "271 0" "338 1"; do
  set -- $kind
  printf 'level 21\nplayer %s %s\nspawn %s %s %s\nhire 1 1 %s 10\nspawn husk %s %s\nspawn husk %s %s\nframes 900\n' \
    $ex $ey $1 $((ex + 3)) $ey $2 $((ex + 6)) $((ey + 1)) $((ex + 7)) $((ey - 1)) >"$work/in"
  run --expansion
  [ "$(sed -n 4p "$work/got")" = ok ] || fail "hire of class $1: $(sed -n 4p "$work/got")"
  for husk in 2 3; do
    grep -q "^[0-9]* 1 mode 4 on 1 $husk\$" "$work/got" || fail "mercenary of class $1 never strikes husk $husk"
    grep -q "^[0-9]* $husk mode 0\$" "$work/got" || fail "husk $husk beside the mercenary of class $1 never dies"
  done
done
exit $fails
