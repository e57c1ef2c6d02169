# Turns UnicodeData.txt into a C++ table of the ranges of the code points whose
# general category matches a pattern, in code point order, adjacent code points
# merged. Usage:
#   awk -v out=table.inc -v categories='^[LN]' -f gen_category_table.awk UnicodeData.txt
function hex(s,    i, n) {
  n = 0
  for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1
  return n
}
function flush() { if (have) printf "{0x%X, 0x%X},\n", from, to > out }
function add(a, b) {
  if (have && a == to + 1) { to = b; return }
  flush(); from = a; to = b; have = 1
}
BEGIN { FS = ";"; have = 0; print "// Generated from UnicodeData.txt; do not edit." > out }
$3 ~ categories {
  cp = hex($1)
  if ($2 ~ /, First>$/) { first = cp; next }
  if ($2 ~ /, Last>$/) { add(first, cp); next }
  add(cp, cp)
}
END { flush() }
