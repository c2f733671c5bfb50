# Warnings are errors in the project's own code.
set(ORVANE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror)
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE ${ORVANE_WARNING_FLAGS})
endfunction()
