# Runs PROGRAM with the arguments ARGS (joined by "|") and no display, and checks its exit code (EXIT) and that what it
# printed matches OUTPUT_MATCH. With NO_HOME, HOME, NIMBRAVA_HOME and XDG_DATA_HOME are unset.
string(REPLACE "|" ";" ARGS "${ARGS}")
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
if(NO_HOME)
  unset(ENV{HOME})
  unset(ENV{NIMBRAVA_HOME})
  unset(ENV{XDG_DATA_HOME})
endif()
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err
  TIMEOUT 60)
if(NOT _result STREQUAL EXIT)
  message(FATAL_ERROR "exit ${_result}, not ${EXIT}: ${_out}${_err}")
endif()
if(NOT "${_out}${_err}" MATCHES "${OUTPUT_MATCH}")
  message(FATAL_ERROR "the output does not match '${OUTPUT_MATCH}': ${_out}${_err}")
endif()
