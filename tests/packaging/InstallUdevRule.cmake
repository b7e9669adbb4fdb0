# Installs the udev component of the build in BUILD_DIR into WORK, with
# --prefix WORK/prefix and DESTDIR=WORK/root, and checks that the rule landed
# in RULES_DIR (relative: under the prefix) with the content of RULE.
foreach(var BUILD_DIR WORK RULES_DIR RULE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallUdevRule.cmake: ${var} not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK}/root
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --component udev --prefix ${WORK}/prefix
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component udev failed: ${rc}")
endif()

if(IS_ABSOLUTE "${RULES_DIR}")
  set(expected "${WORK}/root${RULES_DIR}/70-r931.rules")
else()
  set(expected "${WORK}/root${WORK}/prefix/${RULES_DIR}/70-r931.rules")
endif()
if(NOT EXISTS "${expected}")
  file(GLOB_RECURSE found RELATIVE ${WORK} ${WORK}/*)
  message(FATAL_ERROR "the udev rule is not at ${expected}; installed: ${found}")
endif()
file(READ "${expected}" installed)
file(READ "${RULE}" source)
if(NOT installed STREQUAL source)
  message(FATAL_ERROR "${expected} differs from ${RULE}")
endif()
file(GLOB_RECURSE found RELATIVE ${WORK} ${WORK}/*)
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the udev component installs more than the rule: ${found}")
endif()
