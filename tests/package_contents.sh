#!/bin/sh
# package_contents.sh CMAKE ZIP: the package holds the plug-in folder with the
# three modules, the resources and the install note, and nothing else.
set -u
expected="orvane/INSTALL.txt
orvane/orvane.cdl
orvane/orvane.cdl64
orvane/orvane.dylib
orvane/res/c4d_symbols.h
orvane/res/description/Xfresnel.h
orvane/res/description/Xfresnel.res
orvane/res/strings_us/c4d_strings.str
orvane/res/strings_us/description/Xfresnel.str"
seen=$("$1" -E tar tf "$2" | grep -v '/$' | LC_ALL=C sort)
if [ "$seen" = "$expected" ]; then
  echo "PASS: the package holds orvane/ with the three modules, res/ and INSTALL.txt"
  exit 0
fi
echo "FAIL: the package should hold"
echo "$expected"
echo "but holds"
echo "$seen"
exit 1
