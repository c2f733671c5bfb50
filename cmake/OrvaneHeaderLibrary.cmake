# orvane_header_library(VAR FOLDER HEADER PACKAGE): the include folder of a
# header-only library, in VAR. A cross build is handed VAR by the Linux build
# (see OrvaneCross); the Linux build finds FOLDER/HEADER among this machine's
# headers and copies FOLDER alone into the build, so that a cross compiler
# given its include folder sees no other header of this machine. PACKAGE is
# the Debian package to install when it is missing.
function(orvane_header_library var folder header package)
  if(${var})
    return()
  endif()
  find_path(${var}_SYSTEM_DIR ${folder}/${header})
  if(NOT ${var}_SYSTEM_DIR)
    message(FATAL_ERROR "${folder}/${header} is missing: install ${package}")
  endif()
  set(copy ${CMAKE_BINARY_DIR}/third_party/${folder})
  file(COPY ${${var}_SYSTEM_DIR}/${folder} DESTINATION ${copy})
  set(${var} ${copy} CACHE PATH "the include folder of ${folder}" FORCE)
endfunction()
