# Sourced by the checks: an item code's class, its row among the weapons,
# armor and misc rows in turn of the kit's tables in $excel.
class() {
  awk -F'\t' -v c="$1" 'FNR > 1 && $1 !~ /^@/ { if ($5 == c) { print n; exit } n++ }' \
    "$excel/weapons.txt" "$excel/armor.txt" "$excel/misc.txt"
}
