# The three deliverables, built from the same sources with Debian's cross
# toolchains, each in a build tree of its own under cross/, and the package
# that holds them. A toolchain that is not installed leaves its deliverable
# out; the tests then skip, saying what to install.

set(ORVANE_CROSS_DIR ${CMAKE_BINARY_DIR}/cross)
include(ExternalProject)

find_program(ORVANE_MINGW64 x86_64-w64-mingw32-g++-posix)
find_program(ORVANE_MINGW32 i686-w64-mingw32-g++-posix)
find_program(ORVANE_CLANG clang++)
find_program(ORVANE_LD64 NAMES ld64.lld ld64.lld-14 ld64.lld-15 ld64.lld-16)
find_program(ORVANE_LLVM_OBJDUMP NAMES llvm-objdump llvm-objdump-14)
find_program(ORVANE_WINE wine)
# Wine's 64-bit loader itself: Debian keeps it out of PATH.
find_program(ORVANE_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(ORVANE_STRIP_X64 x86_64-w64-mingw32-strip)
find_program(ORVANE_STRIP_X86 i686-w64-mingw32-strip)
find_program(ORVANE_LLVM_STRIP NAMES llvm-strip llvm-strip-14)

# Whether this machine runs 32-bit x86 programs, found out once for the build
# tree and kept in the cache (-DORVANE_RUNS_32BIT=OFF tries the other answer).
# Where it does not, Wine's 32-bit loader cannot start, and with it neither the
# Windows x86 host nor Debian's wine script when wine32 is installed.
if(NOT DEFINED ORVANE_RUNS_32BIT)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/runs-32bit-programs ${CMAKE_BINARY_DIR}
                  RESULT_VARIABLE runs_32bit)
  if(runs_32bit EQUAL 1)
    set(runs_32bit OFF)
    message(STATUS "Orvane: this machine runs no 32-bit x86 programs; the Windows x86 host's tests are skipped")
  else()
    # 0, or a build folder that runs no program at all, where nothing is
    # skipped on a guess.
    set(runs_32bit ON)
  endif()
  set(ORVANE_RUNS_32BIT ${runs_32bit} CACHE BOOL "This machine runs 32-bit x86 programs")
endif()

# orvane_cross(FOUND NAME TOOLCHAIN FIXTURES TARGETS...): when FOUND (its
# compiler) is there, builds TARGETS of the project with cmake/TOOLCHAIN into
# cross/NAME, with the tests' broken modules when FIXTURES is ON, and adds
# the module file of platform NAME to the package; else records the
# toolchain as missing. The inner build runs without NINJA_STATUS, so that
# the steps scripts/build counts are the outer build's alone.
set(ORVANE_PACKAGE_MODULES)
set(ORVANE_MISSING_TOOLS)
function(orvane_cross found name toolchain fixtures)
  set(module ${ORVANE_MODULE_FILE_${name}})
  if(NOT found)
    set(ORVANE_MISSING_TOOLS ${ORVANE_MISSING_TOOLS} "the compiler of ${module}" PARENT_SCOPE)
    return()
  endif()
  ExternalProject_Add(orvane_cross_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${ORVANE_CROSS_DIR}/${name}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DORVANE_TESTS=OFF
      -DORVANE_FIXTURES=${fixtures}
      -DORVANE_JSON_INCLUDE_DIR=${ORVANE_JSON_INCLUDE_DIR}
      -DORVANE_STB_INCLUDE_DIR=${ORVANE_STB_INCLUDE_DIR}
      -DORVANE_LABEL_FONT=${ORVANE_LABEL_FONT}
    BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=NINJA_STATUS ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${ARGN}
    BUILD_BYPRODUCTS ${ORVANE_CROSS_DIR}/${name}/orvane/${module} ${ORVANE_CROSS_DIR}/${name}/orvane-host.exe
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD OFF)
  set(ORVANE_CROSS_${name}_MODULE ${ORVANE_CROSS_DIR}/${name}/orvane/${module} PARENT_SCOPE)
  set(ORVANE_PACKAGE_MODULES ${ORVANE_PACKAGE_MODULES} ${ORVANE_CROSS_DIR}/${name}/orvane/${module}
      PARENT_SCOPE)
endfunction()

set(ORVANE_MACOS_TOOLS OFF)
if(ORVANE_CLANG AND ORVANE_LD64)
  set(ORVANE_MACOS_TOOLS ON)
endif()
# The Windows builds make the tests' broken modules too, for the Windows
# host's validator.
orvane_cross("${ORVANE_MINGW64}" windows-x64 toolchain-windows-x64.cmake ON orvane_module orvane-host orvane_fixtures)
orvane_cross("${ORVANE_MINGW32}" windows-x86 toolchain-windows-x86.cmake ON orvane_module orvane-host orvane_fixtures)
orvane_cross(${ORVANE_MACOS_TOOLS} macos toolchain-macos-x64.cmake OFF orvane_module)
if(NOT ORVANE_STRIP_X64 OR NOT ORVANE_STRIP_X86 OR NOT ORVANE_LLVM_STRIP)
  list(APPEND ORVANE_MISSING_TOOLS "the strip tools of mingw-w64 and llvm (the package)")
endif()
# The hosts carry DejaVu Sans for the previews' labels; the package carries
# the font's copyright and licence beside them.
find_file(ORVANE_LABEL_FONT_LICENCE copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH)
if(NOT ORVANE_LABEL_FONT_LICENCE)
  list(APPEND ORVANE_MISSING_TOOLS "the copyright file of fonts-dejavu-core (the package)")
endif()

# The package: INSTALL.txt, orvane/ with the three modules and res/, beside
# it tools/ with the hosts that load them and the licence of the font they
# carry, and the plug-in's own code and resources, source/ and res/, for a
# build in the SDK; and its zip. The Linux module is the project's own and
# stays out; the Linux host stays in, for the macOS module. Modules and hosts
# lose their debugging information, nothing else: symbols and exports stay.
# The zip holds one folder, named after the project and its version, which
# the build also leaves unpacked beside the zip.
set(ORVANE_PACKAGE_NAME orvane-${PROJECT_VERSION})
set(ORVANE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package/${ORVANE_PACKAGE_NAME})
set(ORVANE_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/package/${ORVANE_PACKAGE_NAME}.zip)
set(ORVANE_PACKAGE_HOST_X64 ${ORVANE_CROSS_DIR}/windows-x64/orvane-host.exe)
set(ORVANE_PACKAGE_HOST_X86 ${ORVANE_CROSS_DIR}/windows-x86/orvane-host.exe)
if(ORVANE_MISSING_TOOLS)
  string(REPLACE ";" ", " missing "${ORVANE_MISSING_TOOLS}")
  message(STATUS "Orvane: not building the package; missing: ${missing}")
else()
  # mingw's strip stamps a PE file with the time it rewrites it unless
  # SOURCE_DATE_EPOCH says otherwise: 0, as the linker leaves it, so that the
  # packaged modules and hosts have the same bytes on every build.
  set(strip_pe ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)
  set(plugin ${ORVANE_PACKAGE_DIR}/orvane)
  set(tools ${ORVANE_PACKAGE_DIR}/tools)
  add_custom_command(
    OUTPUT ${ORVANE_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVANE_PACKAGE_DIR} ${ORVANE_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${plugin} ${tools}/linux-x86-64 ${tools}/windows-x64
            ${tools}/windows-x86 ${ORVANE_PACKAGE_DIR}/source
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANE_PACKAGE_MODULES} ${plugin}/
    COMMAND ${strip_pe} ${ORVANE_STRIP_X64} --strip-debug ${plugin}/${ORVANE_MODULE_FILE_windows-x64}
    COMMAND ${strip_pe} ${ORVANE_STRIP_X86} --strip-debug ${plugin}/${ORVANE_MODULE_FILE_windows-x86}
    # The macOS linker leaves a debug map in the symbol table (each object
    # file's path and time), which --strip-debug keeps: --discard-all takes
    # it with the local symbols, so the module names no folder of its build
    # and two builds of the same code are the same bytes.
    COMMAND ${ORVANE_LLVM_STRIP} --strip-debug --discard-all ${plugin}/${ORVANE_MODULE_FILE_macos}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORVANE_RES_DIR} ${plugin}/res
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:orvane-host> ${tools}/linux-x86-64/
    COMMAND ${CMAKE_STRIP} --strip-debug ${tools}/linux-x86-64/orvane-host
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANE_PACKAGE_HOST_X64} ${tools}/windows-x64/
    COMMAND ${strip_pe} ${ORVANE_STRIP_X64} --strip-debug ${tools}/windows-x64/orvane-host.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANE_PACKAGE_HOST_X86} ${tools}/windows-x86/
    COMMAND ${strip_pe} ${ORVANE_STRIP_X86} --strip-debug ${tools}/windows-x86/orvane-host.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANE_LABEL_FONT_LICENCE} ${tools}/LICENSE-DejaVu
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVANE_PLUGIN_CODE} ${ORVANE_PACKAGE_DIR}/source/
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ORVANE_RES_DIR} ${ORVANE_PACKAGE_DIR}/res
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/INSTALL.txt ${ORVANE_PACKAGE_DIR}/
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
            ${CMAKE_COMMAND} -E tar cf ${ORVANE_PACKAGE_ZIP} --format=zip "--mtime=2000-01-01 00:00:00 UTC"
            ${ORVANE_PACKAGE_NAME}
    DEPENDS ${ORVANE_PACKAGE_MODULES} ${ORVANE_RES_FILES} ${ORVANE_PLUGIN_CODE} ${PROJECT_SOURCE_DIR}/INSTALL.txt
            ${ORVANE_LABEL_FONT_LICENCE}
            orvane-host ${ORVANE_PACKAGE_HOST_X64} ${ORVANE_PACKAGE_HOST_X86}
            orvane_cross_windows-x64 orvane_cross_windows-x86 orvane_cross_macos
    COMMENT "Packing ${ORVANE_PACKAGE_NAME}.zip")
  add_custom_target(package ALL DEPENDS ${ORVANE_PACKAGE_ZIP})
endif()

# Where the tests find each deliverable: in the package when there is one, so
# that what ships is what is tested; else in its own build. The macOS
# module's own build folder holds the linker's output before stripping,
# which must load and answer as the package's copy does.
foreach(kind windows-x64 windows-x86 macos)
  if(TARGET package)
    set(ORVANE_DELIVERED_${kind}_FOLDER ${ORVANE_PACKAGE_DIR}/orvane)
    set(ORVANE_DELIVERED_${kind}_MODULE ${ORVANE_PACKAGE_DIR}/orvane/${ORVANE_MODULE_FILE_${kind}})
  elseif(DEFINED ORVANE_CROSS_${kind}_MODULE)
    set(ORVANE_DELIVERED_${kind}_FOLDER ${ORVANE_CROSS_DIR}/${kind}/orvane)
    set(ORVANE_DELIVERED_${kind}_MODULE ${ORVANE_CROSS_${kind}_MODULE})
  endif()
endforeach()
if(DEFINED ORVANE_CROSS_macos_MODULE)
  set(ORVANE_UNSTRIPPED_macos_FOLDER ${ORVANE_CROSS_DIR}/macos/orvane)
endif()
