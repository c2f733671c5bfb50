#!/bin/sh
# package_contents.sh CMAKE ZIP TOP MODULE...: the package holds one folder,
# TOP, and in it INSTALL.txt, the plug-in folder with the MODULE files and the resources, the three hosts and
# the licence of the font they carry, and the plug-in's code and resources
# for the build in the SDK, and nothing else; the Linux host is executable as
# unpacked, and needs no library but glibc's and GCC's, as INSTALL.txt says.
set -u
cmake=$1 zip=$2 top=$3
shift 3
modules=$(for module in "$@"; do echo "orvane/$module"; done)
expected=$(sed "s|^|$top/|" <<EOF | LC_ALL=C sort
$modules
INSTALL.txt
orvane/res/c4d_symbols.h
orvane/res/description/Xfresnel.h
orvane/res/description/Xfresnel.res
orvane/res/strings_us/c4d_strings.str
orvane/res/strings_us/description/Xfresnel.str
res/c4d_symbols.h
res/description/Xfresnel.h
res/description/Xfresnel.res
res/strings_us/c4d_strings.str
res/strings_us/description/Xfresnel.str
source/compiler.h
source/instruction_set.h
source/main.cpp
source/orvane.cpp
source/orvane.h
source/reflectance.h
source/sample_grey.h
source/shader_math.h
source/start.cpp
tools/LICENSE-DejaVu
tools/linux-x86-64/orvane-host
tools/windows-x64/orvane-host.exe
tools/windows-x86/orvane-host.exe
EOF
)
seen=$("$cmake" -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
if [ "$seen" != "$expected" ]; then
  echo "FAIL: the package should hold"
  echo "$expected"
  echo "but holds"
  echo "$seen"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip")
# Unpacked, it gives that one folder and nothing beside it.
unpacked=$(ls -A "$work")
if [ "$unpacked" != "$top" ]; then
  echo "FAIL: the package should unpack into the one folder $top/, but gives: $(echo "$unpacked" | tr '\n' ' ')"
  exit 1
fi
tree=$work/$top
if ! grep -qF "$top/" "$tree/INSTALL.txt"; then
  echo "FAIL: INSTALL.txt should name the folder the zip unpacks into, $top/, but does not"
  exit 1
fi
if [ ! -x "$tree/tools/linux-x86-64/orvane-host" ]; then
  echo "FAIL: tools/linux-x86-64/orvane-host should be executable as unpacked, but is not"
  exit 1
fi
# cairo above all: the host opens it for a curve as PNG alone.
needed=$(readelf -d "$tree/tools/linux-x86-64/orvane-host" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
  grep -vxE 'libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1')
if [ -n "$needed" ]; then
  echo "FAIL: tools/linux-x86-64/orvane-host should need only glibc's and GCC's libraries, but needs $(echo "$needed" | tr '\n' ' ')"
  exit 1
fi
echo "PASS: the package holds one folder, $top/, with INSTALL.txt, orvane/ with the three modules and res/, the three hosts and the" \
  "font's licence, and source/ and res/; the Linux host needs only glibc's and GCC's libraries"
