#!/usr/bin/env bash
# Prints what each failed test reported, in short, from ctest's log: the assertion lines of
# GoogleTest and the names of the failed cases, so the end of a long run shows why it failed.
log="${1:-Testing/Temporary/LastTest.log}"
[[ -f "$log" ]] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; n = 0; keep = 0; delete lines; next }
    /This plugin does not support/ { next }
    /: Failure$/ || /^unknown file: Failure/ { keep = 14 }
    /^\[  FAILED  \]/ { lines[n++] = $0; keep = 0; next }
    keep > 0 { lines[n++] = substr($0, 1, 300); keep--; if ($0 ~ /^\[/) keep = 0 }
    /^Test Failed\./ || /^Test .*Timeout/ || /\*\*\*Exception/ {
        print "=== " name
        for (i = 0; i < n && i < 60; i++) print lines[i]
        if (n == 0) print "(no assertion lines: see the output above)"
    }
' "$log"
