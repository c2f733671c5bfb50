# orvane.dylib for macOS x86-64, with clang and ld64.lld. The module is
# freestanding, so no macOS SDK is needed: nothing is linked, and compiler
# checks stop short of linking a program.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# The oldest macOS the linker can record as the module's minimum.
set(ORVANE_MACOS_MIN 10.4)
set(ORVANE_MACOS_TARGET x86_64-apple-macos${ORVANE_MACOS_MIN})
set(CMAKE_C_COMPILER_TARGET ${ORVANE_MACOS_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ORVANE_MACOS_TARGET})
set(CMAKE_OSX_ARCHITECTURES x86_64)
set(CMAKE_OSX_SYSROOT "")
set(CMAKE_OSX_DEPLOYMENT_TARGET "")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(ORVANE_LD64_LLD NAMES ld64.lld ld64.lld-14 ld64.lld-15 ld64.lld-16 REQUIRED)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=${ORVANE_LD64_LLD}")
