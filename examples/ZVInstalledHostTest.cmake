# Installs the built library into WORK_DIR/prefix and checks it as a host
# sees it: every installed header compiles from the prefix alone; the example
# host builds with find_package and with pkg-config, both write the same
# script, and the script loads into the private MariaDB server with its keys
# and its view. Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX, FLAGS,
# GENERATOR, MAKE_PROGRAM, MARIADB_STATE.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "failed (${rc}): ${line}\n${out}")
  endif()
endfunction()

function(expect_equal actual expected what)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  expected: [${expected}]\n  actual:   [${actual}]")
  endif()
endfunction()

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# Each installed header on its own, with nothing but the prefix to include
# from: a header that needs one of the library's internal ones fails here.
set(include_dir "${prefix}/include/ZVCoreMySQLDump")
file(GLOB_RECURSE headers RELATIVE "${include_dir}" "${include_dir}/*.h")
list(LENGTH headers count)
if(count LESS 40)
  message(FATAL_ERROR "only ${count} headers installed")
endif()
foreach(header ${headers})
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE "${WORK_DIR}/headers/${name}.cpp" "#include \"${header}\"\n")
  run("${CXX}" -std=c++20 -Wall -Wextra -Werror -fsyntax-only "-I${include_dir}"
      "${WORK_DIR}/headers/${name}.cpp")
endforeach()

# The example host as a CMake project of its own.
set(cmake_build "${WORK_DIR}/cmake-build")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${cmake_build}" -G "${GENERATOR}"
    "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run("${CMAKE_COMMAND}" --build "${cmake_build}")

# The same program through the pkg-config file.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
foreach(query cflags libs variable=libdir variable=resourcedir)
  execute_process(COMMAND "${PKG_CONFIG}" --${query} ZVCoreMySQLDump RESULT_VARIABLE rc
                  OUTPUT_VARIABLE value ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --${query} ZVCoreMySQLDump: ${error}")
  endif()
  string(MAKE_C_IDENTIFIER "${query}" key)
  set(pc_${key} "${value}")
endforeach()
separate_arguments(pc_cflags UNIX_COMMAND "${pc_cflags}")
separate_arguments(pc_libs UNIX_COMMAND "${pc_libs}")
set(pc_program "${WORK_DIR}/pkg-config-host")
run("${CXX}" -std=c++20 -Wall -Wextra -Werror ${flags} ${pc_cflags}
    "-DZV_RESOURCE_DIR=\"${pc_variable_resourcedir}\"" "${SOURCE_DIR}/ZVExampleHost.cpp"
    -o "${pc_program}" ${pc_libs} "-Wl,-rpath,${pc_variable_libdir}")

# Both write the same script.
set(script "${WORK_DIR}/shop.sql")
run("${cmake_build}/zv_example_host" "${script}")
file(READ "${script}" by_cmake)
file(REMOVE "${script}")
run("${pc_program}" "${script}")
file(READ "${script}" by_pkg_config)
if(NOT by_cmake STREQUAL by_pkg_config)
  message(FATAL_ERROR "the two builds of the example write different scripts")
endif()
foreach(statement "CREATE DATABASE `zv_example_shop`;" "CREATE TABLE `customers` ("
                  "CREATE TABLE `orders` (" "CREATE VIEW `customer_orders` AS")
  string(FIND "${by_cmake}" "${statement}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the script lacks ${statement}\n${by_cmake}")
  endif()
endforeach()
if(NOT by_cmake MATCHES ";\n$")
  message(FATAL_ERROR "the script does not end with a whole statement")
endif()
string(REGEX MATCHALL "\nINSERT INTO `[a-z]+`" inserts "${by_cmake}")
expect_equal("${inserts}"
             "\nINSERT INTO `customers`;\nINSERT INTO `customers`;\nINSERT INTO `orders`;\nINSERT INTO `orders`"
             "one INSERT a row")

# Loaded as a user loads it; then the rows, the view and the keys are checked.
if(NOT EXISTS "${MARIADB_STATE}/socket")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "no MariaDB server for the example (CI)")
  endif()
  message(STATUS "no MariaDB server: the script is not loaded")
  return()
endif()
file(STRINGS "${MARIADB_STATE}/socket" socket LIMIT_COUNT 1)
find_program(MARIADB NAMES mariadb mysql REQUIRED)
set(client "${MARIADB}" --no-defaults "--socket=${socket}" -uroot --default-character-set=utf8mb4)
execute_process(COMMAND ${client} --show-warnings --batch INPUT_FILE "${script}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# DROP ... IF EXISTS notes that nothing was there (1008, 1051) are expected.
string(REGEX REPLACE "Note \\(Code 10(08|51)\\)[^\n]*\n?" "" complaints "${out}")
if(NOT rc EQUAL 0 OR complaints MATCHES "(Error|Warning|Note)")
  message(FATAL_ERROR "the script does not load cleanly (${rc}):\n${out}")
endif()

function(query sql result)
  execute_process(COMMAND ${client} -N -B zv_example_shop -e "${sql}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${sql}: ${error}")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

query("SELECT HEX(name), total FROM customer_orders ORDER BY total" rows)
# "Zoë O'Brien" in UTF-8, and "Ada Lovelace".
expect_equal("${rows}" "5A6FC3AB204F27427269656E\t7.25\n416461204C6F76656C616365\t12.50"
             "the view's rows")
query("SELECT CONCAT_WS(',', CONSTRAINT_NAME, REFERENCED_TABLE_NAME, DELETE_RULE)
       FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE()" keys)
expect_equal("${keys}" "orders_customer_fk,customers,CASCADE" "the foreign key")
query("SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', INDEX_NAME, ':', NON_UNIQUE) ORDER BY 1)
       FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()" indexes)
expect_equal("${indexes}"
             "customers.customers_name:0,customers.PRIMARY:0,orders.orders_customer:1,orders.PRIMARY:0"
             "the indexes")
query("INSERT INTO customers (name) VALUES ('Grace'); SELECT MAX(id) FROM customers" next_id)
expect_equal("${next_id}" "3" "AUTO_INCREMENT continues after the rows")
execute_process(COMMAND ${client} -e "DROP DATABASE zv_example_shop" OUTPUT_QUIET
                ERROR_QUIET)
