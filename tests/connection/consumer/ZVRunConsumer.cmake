# Builds the consumer program against the public headers and the shared
# library alone, then runs it in the default code page and with
# ZV_ANSI_CODEPAGE=utf8. Variables: CXX, FLAGS, SOURCE, INCLUDE_DIR, LIB_DIR,
# WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(program "${WORK_DIR}/zv_dump_consumer")
separate_arguments(extra_flags UNIX_COMMAND "${FLAGS}")
execute_process(
  COMMAND "${CXX}" -std=c++20 -Wall -Wextra -Werror ${extra_flags} "-I${INCLUDE_DIR}"
          "${SOURCE}" -o "${program}" "-L${LIB_DIR}" -lZVCoreMySQLDump "-Wl,-rpath,${LIB_DIR}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the consumer does not build against the shared library")
endif()
foreach(page cp1252 utf8)
  if(page STREQUAL "utf8")
    set(env ZV_ANSI_CODEPAGE=utf8)
  else()
    set(env --unset=ZV_ANSI_CODEPAGE)
  endif()
  file(MAKE_DIRECTORY "${WORK_DIR}/${page}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${env} "${program}" "${LIB_DIR}" "${WORK_DIR}/${page}" ${page}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the consumer failed in code page ${page}")
  endif()
endforeach()
