# Precompiled headers. Reading the Qt and GoogleTest headers takes longer
# than compiling most files that include them: a target with many such
# files reads them once. A compiler cache (ccache) passes over a file built
# on a precompiled header unless told to be sloppy about it, so a build
# through a compiler launcher goes without them by default; without them,
# a missing #include shows up too.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(_r931_pch_default OFF)
else()
  set(_r931_pch_default ON)
endif()
option(R931_PRECOMPILED_HEADERS
  "Precompile the Qt and GoogleTest headers of the targets with many files" ${_r931_pch_default})

# The Qt headers most files of the user interface, the program and their
# tests include.
set(R931_QT_PRECOMPILED <QString> <QObject> <QWidget> <QPointer> <QTimer> <QPainter>
  <QApplication>)

# r931_precompile(TARGET [UNOPTIMISED] HEADERS...): HEADERS precompiled for
# TARGET's files. g++ 12 gives false -Warray-bounds warnings (errors under
# -Werror) in std::string's inline code when it comes from a precompiled
# header and is optimised, so with g++ only a Debug build, or a target that
# says it compiles without optimisation (UNOPTIMISED), gets one.
function(r931_precompile target)
  cmake_parse_arguments(P "UNOPTIMISED" "" "" ${ARGN})
  if(NOT R931_PRECOMPILED_HEADERS)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT P_UNOPTIMISED
      AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${P_UNPARSED_ARGUMENTS})
endfunction()
