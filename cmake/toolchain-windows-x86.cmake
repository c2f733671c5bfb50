# orvane.cdl and orvane-host.exe for Windows x86, with Debian's MinGW-w64.
# The module computes in SSE2, never x87 (see OrvaneModule.cmake).
set(ORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
