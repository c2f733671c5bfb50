# How a plug-in module is compiled and linked: freestanding, no C or C++
# runtime, nothing that changes floating-point results, only c4d_main exported.
#
# ORVANE_HOSTED_MODULE (an option of the project) builds the same module as
# an ordinary shared library on the C runtime instead, with the same
# arithmetic, so that sanitizers and fuzzers can instrument it.

set(ORVANE_MODULE_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/module_exports.map)

# The module's file on each platform it is built for, by the names its builds
# go by (linux is also the hosted module's): the one place they are written.
# The module's build, the cross builds, the package, the tests and the host,
# which the loader's build hands this build's extension, take them from here.
set(ORVANE_MODULE_NAME orvane)
set(ORVANE_MODULE_EXTENSION_linux .so)
set(ORVANE_MODULE_EXTENSION_windows-x64 .cdl64)
set(ORVANE_MODULE_EXTENSION_windows-x86 .cdl)
set(ORVANE_MODULE_EXTENSION_macos .dylib)
foreach(platform linux windows-x64 windows-x86 macos)
  set(ORVANE_MODULE_FILE_${platform} ${ORVANE_MODULE_NAME}${ORVANE_MODULE_EXTENSION_${platform}})
endforeach()

# Compile flags of every file that goes into a module. The same flags serve the
# hosted build of the module's code that the tests link.
set(ORVANE_MODULE_ARITHMETIC_FLAGS
    -ffp-contract=off     # no fused multiply-add: every operation rounds
    -fno-fast-math
    -fno-math-errno)      # sqrt is the instruction, with no errno path
set(ORVANE_MODULE_FLAGS
    ${ORVANE_MODULE_ARITHMETIC_FLAGS}
    -fno-exceptions
    -fno-threadsafe-statics
    -fno-common
    -fvisibility=hidden
    -fvisibility-inlines-hidden
    -ffunction-sections
    -fdata-sections
    # Source file names as the project has them, not as this machine does.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(NOT ORVANE_HOSTED_MODULE)
  list(APPEND ORVANE_MODULE_FLAGS
       -ffreestanding
       -nostdinc++           # no C++ library headers: there is no C++ library
       -fno-rtti
       -fno-stack-protector)
endif()

# 32-bit x86 computes in SSE2 like the 64-bit targets, never in x87 extended
# precision, and realigns its stack for SSE2 whatever alignment the host keeps.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86)$")
  list(APPEND ORVANE_MODULE_ARITHMETIC_FLAGS -msse2 -mfpmath=sse)
  list(APPEND ORVANE_MODULE_FLAGS -msse2 -mfpmath=sse -mstackrealign)
endif()

# The link of a module: nothing but its own objects, and c4d_main the only
# export.
set(ORVANE_MODULE_LINK_FLAGS -nostdlib -nodefaultlibs)
if(ORVANE_HOSTED_MODULE)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "the hosted module is built on Linux only")
  endif()
  set(ORVANE_MODULE_PLATFORM linux)
  set(ORVANE_MODULE_LINK_FLAGS -Wl,--version-script=${ORVANE_MODULE_EXPORTS})
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(ORVANE_MODULE_PLATFORM linux)
  list(APPEND ORVANE_MODULE_LINK_FLAGS
       -Wl,--no-undefined
       -Wl,--gc-sections
       -Wl,--version-script=${ORVANE_MODULE_EXPORTS})
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ORVANE_MODULE_PLATFORM windows-x64)
  else()
    set(ORVANE_MODULE_PLATFORM windows-x86)
  endif()
  # Only c4d_main is marked for export; the entry point is the api layer's.
  list(APPEND ORVANE_MODULE_LINK_FLAGS -Wl,--gc-sections -Wl,--no-insert-timestamp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Darwin")
  set(ORVANE_MODULE_PLATFORM macos)
  # ORVANE_MACOS_MIN comes from the toolchain file.
  list(APPEND ORVANE_MODULE_LINK_FLAGS
       -Wl,-platform_version,macos,${ORVANE_MACOS_MIN},${ORVANE_MACOS_MIN}
       -Wl,-exported_symbol,_c4d_main
       -Wl,-dead_strip
       -Wl,-undefined,error
       # The linker takes the module's UUID from a hash of all it writes,
       # in as many pieces as it has threads: so no debug map (each object
       # file's path and time) and one thread, or two builds in other
       # folders, or on machines of other cores, would differ in their UUIDs.
       -Wl,-S
       -Wl,--threads=1)
else()
  message(FATAL_ERROR "no module build for ${CMAKE_SYSTEM_NAME}")
endif()
set(ORVANE_MODULE_EXTENSION ${ORVANE_MODULE_EXTENSION_${ORVANE_MODULE_PLATFORM}})

# orvane_add_module(TARGET SOURCES...): a plug-in module of SOURCES and the
# api layer, named after its output in ORVANE_PLUGIN_DIR. The api's sources
# see its inner headers, the module's own only the api's surface; a
# freestanding module takes the api's runtime too (its copy loops, kept from
# being turned into calls to themselves), a hosted one the C runtime's.
function(orvane_add_module target)
  set(api ${ORVANE_API_SOURCES})
  if(NOT ORVANE_HOSTED_MODULE)
    list(APPEND api ${ORVANE_API_RUNTIME_SOURCES})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_source_files_properties(${ORVANE_API_RUNTIME_SOURCES} PROPERTIES COMPILE_OPTIONS
          -fno-tree-loop-distribute-patterns)
    endif()
  endif()
  set_source_files_properties(${ORVANE_API_SOURCES} ${ORVANE_API_RUNTIME_SOURCES} PROPERTIES INCLUDE_DIRECTORIES
      "${ORVANE_API_INTERNAL_INCLUDE_DIRS}")
  add_library(${target} SHARED ${ARGN} ${api})
  orvane_warnings(${target})
  # A hosted module is for the sanitizers and fuzzers: it checks the shader's
  # preconditions (compiler.h); a shipped module has no such code.
  if(ORVANE_HOSTED_MODULE)
    target_compile_definitions(${target} PRIVATE ORVANE_CHECK_PRECONDITIONS)
  endif()
  target_compile_options(${target} PRIVATE ${ORVANE_MODULE_FLAGS})
  target_link_options(${target} PRIVATE ${ORVANE_MODULE_LINK_FLAGS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ${ORVANE_MODULE_EXTENSION}
    LIBRARY_OUTPUT_DIRECTORY ${ORVANE_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${ORVANE_PLUGIN_DIR}
    LINK_DEPENDS ${ORVANE_MODULE_EXPORTS}
    # macOS: the library names itself by its file, not by the build's path.
    BUILD_WITH_INSTALL_NAME_DIR ON
    INSTALL_NAME_DIR "@rpath")
endfunction()
