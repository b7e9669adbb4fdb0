# Fails unless PROGRAM is a dynamic executable that links no Qt library:
# r931ctl must run where only the core's libraries are installed.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE linked ERROR_VARIABLE err
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT linked MATCHES "libc\\.so")
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}): ${linked}${err}")
endif()
if(linked MATCHES "libQt")
  message(FATAL_ERROR "${PROGRAM} links Qt:\n${linked}")
endif()
message(STATUS "${PROGRAM} links:\n${linked}")
