#!/bin/sh
# package_contents.sh CMAKE ZIP: the package holds INSTALL.txt, the plug-in
# folder with the three modules and the resources, the three hosts and the
# licence of the font they carry, and nothing else; the Linux host is
# executable as unpacked.
set -u
expected="INSTALL.txt
orvane/orvane.cdl
orvane/orvane.cdl64
orvane/orvane.dylib
orvane/res/c4d_symbols.h
orvane/res/description/Xfresnel.h
orvane/res/description/Xfresnel.res
orvane/res/strings_us/c4d_strings.str
orvane/res/strings_us/description/Xfresnel.str
tools/LICENSE-DejaVu
tools/linux-x86-64/orvane-host
tools/windows-x64/orvane-host.exe
tools/windows-x86/orvane-host.exe"
seen=$("$1" -E tar tf "$2" | grep -v '/$' | LC_ALL=C sort)
if [ "$seen" != "$expected" ]; then
  echo "FAIL: the package should hold"
  echo "$expected"
  echo "but holds"
  echo "$seen"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$1" -E tar xf "$2")
if [ ! -x "$work/tools/linux-x86-64/orvane-host" ]; then
  echo "FAIL: tools/linux-x86-64/orvane-host should be executable as unpacked, but is not"
  exit 1
fi
echo "PASS: the package holds INSTALL.txt, orvane/ with the three modules and res/, the three hosts and the font's licence"
