# r931_warnings(target): the project's warning set on one target.
# Qt and GoogleTest come in through imported targets, whose headers CMake
# already passes with -isystem, so their own warnings stay out of ours.
add_library(r931_warnings INTERFACE)
target_compile_options(r931_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
  $<$<BOOL:${R931_WERROR}>:-Werror>)

function(r931_warnings target)
  target_link_libraries(${target} PRIVATE r931_warnings)
endfunction()
