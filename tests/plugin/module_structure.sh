#!/bin/sh
# module_structure.sh KIND MODULE: what a module file must be, read with
# binutils and LLVM's tools. KIND is linux, windows-x64, windows-x86 or macos.
# Every module exports c4d_main and nothing else, needs no library beyond
# what its system always has, runs no static constructors, and takes its
# square roots with the instruction; the x86 module has no x87 arithmetic;
# a Windows module carries no time stamp, a macOS one no symbol but c4d_main.
set -u
kind=$1 module=$2
failures=0
check() { # check WHAT EXPECTED SEEN
  if [ "$2" = "$3" ]; then
    echo "PASS: $1"
  else
    echo "FAIL: $1: expected '$2', saw '$3'"
    failures=$((failures + 1))
  fi
}
words() { tr '\n' ' ' | sed 's/ *$//'; }

case $kind in
linux)
  objdump=objdump
  check "it exports c4d_main and nothing else" "c4d_main" \
    "$(nm -D --defined-only "$module" | awk '{print $3}' | words)"
  check "it needs no symbol from elsewhere" "" "$(nm -D --undefined-only "$module" | awk '{print $2}' | words)"
  check "it links no library" "0" "$(readelf -d "$module" | grep -c NEEDED)"
  check "it has no static constructors or destructors" "0" \
    "$(readelf -S -W "$module" | grep -cE '\.(init_array|fini_array|ctors|dtors|init|fini)( |$)')"
  ;;
windows-x64 | windows-x86)
  if [ "$kind" = windows-x64 ]; then objdump=x86_64-w64-mingw32-objdump format=pei-x86-64
  else objdump=i686-w64-mingw32-objdump format=pei-i386; fi
  headers=$($objdump -p "$module")
  check "it is a $format DLL" "$format" "$($objdump -f "$module" | sed -n 's/.*file format //p')"
  check "it exports c4d_main and nothing else" "c4d_main" \
    "$(echo "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed '1d' | sed -n 's/^.*\] //p' | words)"
  imports=$(echo "$headers" | sed -n 's/^.*DLL Name: //p' | grep -vix 'KERNEL32.dll' | words)
  check "it imports nothing but KERNEL32.dll" "" "$imports"
  check "it has no static constructors" "0" "$($objdump -h "$module" | grep -cE ' \.ctors| \.dtors| \.CRT')"
  # No time of its build in it, so that two builds of the same code are the
  # same bytes.
  check "its header carries no time stamp" "0" "$(echo "$headers" | sed -n 's/^Time\/Date stamp[[:space:]]*//p')"
  ;;
macos)
  objdump=llvm-objdump
  command -v llvm-objdump >/dev/null || objdump=llvm-objdump-14
  nm=llvm-nm
  command -v llvm-nm >/dev/null || nm=llvm-nm-14
  header=$($objdump --macho --private-headers "$module" | sed -n '4p')
  check "it is an MH_DYLIB for x86_64" "MH_MAGIC_64 X86_64 DYLIB" "$(echo "$header" | awk '{print $1, $2, $5}')"
  check "it has no undefined symbols" "yes" "$(echo "$header" | grep -q NOUNDEFS && echo yes || echo no)"
  check "it exports _c4d_main and nothing else" "_c4d_main" "$($nm -gU "$module" | awk '{print $3}' | words)"
  check "it imports no symbol" "" "$($nm -u "$module" | words)"
  # No debug map (the object files' paths and times) nor local symbols: the
  # module names no folder of its build, and two builds are the same bytes.
  check "its symbol table holds _c4d_main alone" "_c4d_main" "$($nm -a "$module" | awk '{print $NF}' | words)"
  check "it binds nothing at load" "" \
    "$($objdump --macho --bind --lazy-bind --weak-bind "$module" | grep -vE ':$|^(Bind|Lazy|Weak|segment)' | words)"
  check "it has no static constructors" "0" "$($objdump --macho --section-headers "$module" | grep -cE 'mod_init_func|mod_term_func')"
  minimum=$($objdump --macho --private-headers "$module" |
    awk '/LC_VERSION_MIN_MACOSX|LC_BUILD_VERSION/ {found=1} found && /(version|minos) / {print $2; exit}')
  echo "INFO: minimum macOS version $minimum"
  ;;
*)
  echo "unknown kind $kind"
  exit 2
  ;;
esac

disassembly=$($objdump -d "$module")
check "it takes square roots with the instruction" "yes" \
  "$(echo "$disassembly" | grep -q 'sqrtsd' && echo yes || echo no)"
# Loads and stores of the x87 stack are how the i386 convention returns a
# float from a call; arithmetic on it would round differently.
check "it has no x87 arithmetic" "" \
  "$(echo "$disassembly" | grep -oE '\sf(add|sub|subr|mul|div|divr|sqrt|prem|prem1|scale|rndint|sin|cos|sincos|ptan|patan|2xm1|yl2x|yl2xp1|iadd|isub|imul|idiv)[lsqtp]?\s' | sort -u | words)"

[ "$failures" -eq 0 ]
