# How a plug-in module is compiled and linked: freestanding, no C or C++
# runtime, nothing that changes floating-point results, only c4d_main exported.

set(ORVANE_MODULE_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/module_exports.map)

# Compile flags of every file that goes into a module. The same flags serve the
# hosted build of the module's code that the tests link.
set(ORVANE_MODULE_ARITHMETIC_FLAGS
    -ffp-contract=off     # no fused multiply-add: every operation rounds
    -fno-fast-math
    -fno-math-errno)      # sqrt is the instruction, with no errno path
set(ORVANE_MODULE_FLAGS
    ${ORVANE_MODULE_ARITHMETIC_FLAGS}
    -ffreestanding
    -fno-exceptions
    -fno-rtti
    -fno-threadsafe-statics
    -fno-stack-protector
    -fno-common
    -fvisibility=hidden
    -fvisibility-inlines-hidden
    -ffunction-sections
    -fdata-sections)

# The link of a module: nothing but its own objects.
set(ORVANE_MODULE_LINK_FLAGS -nostdlib -nodefaultlibs)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND ORVANE_MODULE_LINK_FLAGS
       -Wl,--no-undefined
       -Wl,--gc-sections
       -Wl,--version-script=${ORVANE_MODULE_EXPORTS})
endif()

# orvane_add_module(TARGET SOURCES...): a plug-in module named after its
# output in ORVANE_PLUGIN_DIR.
function(orvane_add_module target)
  add_library(${target} SHARED ${ARGN})
  orvane_warnings(${target})
  target_compile_options(${target} PRIVATE ${ORVANE_MODULE_FLAGS})
  target_link_options(${target} PRIVATE ${ORVANE_MODULE_LINK_FLAGS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ORVANE_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${ORVANE_PLUGIN_DIR}
    LINK_DEPENDS ${ORVANE_MODULE_EXPORTS})
endfunction()
