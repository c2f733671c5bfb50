#!/bin/sh
# host_layers.sh HOST_DIR: every folder of the stand-in host that holds
# sources, a folder inside another too ("validate/model"), is a layer of
# host/layers.txt and includes only from the layers listed beside it; each
# of those is listed above it, so the layers depend one way and no include
# runs in a circle. No source file lies at the root of host/, and every
# layer of the table is a folder.
# Inside render/, the PNG and SVG writers depend on neither preview nor curve.
set -u
host=${1%/}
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
# The layers in the table's order; each may include only from layers above
# it, so that the table has no circle.
layers=$(grep -v '^#' "$table" | awk 'NF { print $1 }')
order=$(grep -v '^#' "$table" | awk 'NF {
  for (i = 2; i <= NF; ++i)
    if (!($i in listed)) printf "FAIL: host/layers.txt lets %s include from %s, which is not listed above it\n", $1, $i
  listed[$1] = 1
}')
if [ -n "$order" ]; then
  echo "$order"
  failures=$((failures + $(echo "$order" | wc -l)))
fi
for layer in $layers; do
  if [ ! -d "$host/$layer" ]; then
    echo "FAIL: host/layers.txt lists $layer, which is no folder of host/"
    failures=$((failures + 1))
  fi
done
for dir in $(find "$host" -mindepth 1 -type d | sort); do
  folder=${dir#"$host"/}
  sources=$(find "$dir" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  [ -n "$sources" ] || continue
  may=$(allowed "$folder")
  if [ "$may" = "?" ]; then
    echo "FAIL: host/$folder is no layer of host/layers.txt; add it there"
    failures=$((failures + 1))
    continue
  fi
  # The layer an include comes from: its path up to the file's name.
  # shellcheck disable=SC2086
  used=$(grep -ho '^#include "[a-z_/]*/' $sources | sed 's/^#include "//; s|/$||' | sort -u)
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
