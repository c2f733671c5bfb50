#!/bin/sh
# host_layers.sh HOST_DIR: every folder of the stand-in host includes only
# from the folders host/layers.txt lists beside it, so the layers depend one
# way and no include runs in a circle. No source file lies at the root of
# host/.
# Inside render/, the PNG and SVG writers depend on neither preview nor curve.
set -u
host=$1
failures=0
table=$host/layers.txt
allowed() { # allowed FOLDER: the folders FOLDER may include from, or ?
  line=$(grep -v '^#' "$table" | awk -v f="$1" '$1 == f { $1 = ""; print; found = 1 } END { if (!found) print "?" }')
  echo $line
}
loose=$(find "$host" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sed "s|^$host/||")
if [ -n "$loose" ]; then
  echo "FAIL: source files at the root of host/: $loose"
  failures=$((failures + 1))
fi
for dir in "$host"/*/; do
  folder=$(basename "$dir")
  may=$(allowed "$folder")
  if [ "$may" = "?" ]; then
    echo "FAIL: host/$folder is no layer of host/layers.txt; add it there"
    failures=$((failures + 1))
    continue
  fi
  used=$(grep -ho '^#include "[a-z_]*/' "$dir"*.cpp "$dir"*.h 2>/dev/null | sed 's/^#include "//; s|/$||' | sort -u)
  for other in $used; do
    [ "$other" = "$folder" ] && continue
    case " $may " in
    *" $other "*) ;;
    *)
      echo "FAIL: host/$folder includes from host/$other, which it may not (it may use: ${may:-nothing})"
      failures=$((failures + 1))
      ;;
    esac
  done
done
# Inside render/, the writers of files serve preview and curve and use none
# of them: each includes from render/ only the layout and table it writes,
# the curves' labels, and the PNG plot the cairo it draws with.
for writer in png_file curve_svg curve_cairo cairo_library srgb degrees curve_layout curve_table ior_label; do
  used=$(grep -ho '^#include "render/[a-z_]*\.h"' "$host/render/$writer".* 2>/dev/null |
    sed 's|^#include "render/||; s|\.h"$||' | sort -u)
  for other in $used; do
    case " $writer curve_layout curve_table cairo_library ior_label " in
    *" $other "*) ;;
    *)
      echo "FAIL: host/render/$writer includes render/$other.h; the writers depend on no renderer"
      failures=$((failures + 1))
      ;;
    esac
  done
done
[ "$failures" -eq 0 ] && echo "PASS: every folder of host/ includes only from the layers host/layers.txt allows it"
[ "$failures" -eq 0 ]
