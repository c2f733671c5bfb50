#!/bin/sh
# What the module file must be: it exports c4d_main and nothing else, needs
# nothing from any library, runs no static constructors, and takes its square
# roots with the instruction.
set -u
module=$1
failures=0
check() { # check WHAT EXPECTED SEEN
  if [ "$2" = "$3" ]; then
    echo "PASS: $1"
  else
    echo "FAIL: $1: expected '$2', saw '$3'"
    failures=$((failures + 1))
  fi
}

exports=$(nm -D --defined-only "$module" | awk '{print $3}' | tr '\n' ' ')
check "the module exports c4d_main and nothing else" "c4d_main " "$exports"

undefined=$(nm -D --undefined-only "$module" | awk '{print $2}' | tr '\n' ' ')
check "the module needs no symbol from elsewhere" "" "$undefined"

needed=$(readelf -d "$module" | grep -c NEEDED)
check "the module links no library" "0" "$needed"

ctors=$(readelf -S -W "$module" | grep -cE '\.(init_array|fini_array|ctors|dtors|init|fini)( |$)')
check "the module has no static constructors or destructors" "0" "$ctors"

sqrt_instructions=$(objdump -d "$module" | grep -c 'sqrtsd')
check "the module takes square roots with the instruction" "yes" "$([ "$sqrt_instructions" -gt 0 ] && echo yes || echo no)"

x87=$(objdump -d "$module" | grep -cE '\sf(ld|st|add|sub|mul|div|sqrt)[a-z]*\s')
check "the module has no x87 arithmetic" "0" "$x87"

[ "$failures" -eq 0 ]
