# Turns UnicodeData.txt into a C++ table of simple lower-case mappings, in code
# point order. Usage: awk -v out=lower_table.inc -f gen_lower_table.awk UnicodeData.txt
BEGIN { FS = ";"; print "// Generated from UnicodeData.txt; do not edit." > out }
$14 != "" { printf "{0x%s, 0x%s},\n", $1, $14 > out }
