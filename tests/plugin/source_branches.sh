#!/bin/sh
# source_branches.sh COMPILER OUTDIR SOURCE... -- FLAG...: compiles each
# SOURCE of the plug-in's own code to an object in OUTDIR with FLAG..., the
# modules' own, through the branches of its headers that no module build
# takes: as a compiler other than GCC and clang sees it (the language's
# plain forms and no VEX copy), and as GCC or clang see it for a processor
# without VEX. The application's SDK may build the code either way.
set -u
compiler=$1 outdir=$2
shift 2
sources=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  sources="$sources$1
"
  shift
done
[ "$#" -gt 0 ] && shift # the --; the flags are left
mkdir -p "$outdir" || exit 2

failures=0
# build NAME CONDITION DEFINES...: each source with DEFINES, after a probe
# that holds CONDITION, so that DEFINES do reach the branch they are for.
build() {
  name=$1 condition=$2
  shift 2
  probe="$outdir/$name-probe.cpp"
  printf '#include "compiler.h"\n#if !(%s)\n#error the branch is not taken\n#endif\n' "$condition" >"$probe"
  if ! "$compiler" "$@" -fsyntax-only "$probe"; then
    echo "FAIL: $name: $condition does not hold"
    failures=$((failures + 1))
    return
  fi
  old_ifs=$IFS
  IFS='
'
  for source in $sources; do
    IFS=$old_ifs
    object="$outdir/$name-$(basename "$source").o"
    if "$compiler" "$@" -c "$source" -o "$object"; then
      echo "PASS: $name: $(basename "$source")"
    else
      echo "FAIL: $name: $(basename "$source") does not compile"
      failures=$((failures + 1))
    fi
  done
  IFS=$old_ifs
}

# Freestanding, as a module is built, whatever FLAG... say: the system's
# own headers then stay out, which would not take a processor undefined.
build other_compiler '!defined(__GNUC__) && !defined(__clang__) && !ORVANE_HAS_VEX' "$@" -ffreestanding \
  -U__GNUC__ -U__clang__
build no_vex '(defined(__GNUC__) || defined(__clang__)) && !ORVANE_HAS_VEX' "$@" -ffreestanding \
  -U__x86_64__ -U__i386__
[ "$failures" -eq 0 ]
