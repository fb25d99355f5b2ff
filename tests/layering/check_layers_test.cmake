# cmake -DCHECK=<check_layers.cmake> -P check_layers_test.cmake
# Runs the layering check on the made-up tree beside this file and compares its
# findings with the ones that tree holds, no more and no fewer.
cmake_minimum_required(VERSION 3.25)
set(tree ${CMAKE_CURRENT_LIST_DIR}/tree)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE=${tree}/table.cmake -DROOT=${tree} -P ${CHECK}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)

set(expected
  "programs/P/main.cpp:2: includes \"side/y.h\" of side, which P does not link"
  "programs/P/main.cpp:3: includes \"../../bench/bench_main.h\" (bench/bench_main.h), test code, which no library or program includes"
  "src/low/c.cpp:2: includes \"../high/x.h\" (src/high/x.h) of high, which low does not link"
  "src/low/c.cpp:4: includes <mid/m.h> of mid, which low does not link"
  "src/low/c.cpp:5: includes \"../../tests/support/helper.h\" (tests/support/helper.h), test code, which no library or program includes"
  "src/mid/m.h:4: includes <helper.h> (tests/support/helper.h), test code, which no library or program includes"
  "src/high/x.h:5: includes \"side/y.h\" of side, which high does not link"
  "src/low/b.cpp:3: includes \"high/x.h\" of high, which low does not link"
  "src/odd/CMakeLists.txt:1: odd is on no layer (add it to ZEL_LAYERS in cmake/zel.cmake)"
  "src/side/CMakeLists.txt:1: side links high, which is on a higher layer"
  "src/app/tools/bad/bad.cpp:2: includes \"app/main_form.h\", which no family includes (src/app/CMakeLists.txt)"
  "src/app/tools/sneak/sneak.cpp:1: includes \"../../main_form.h\" (src/app/main_form.h), which no family includes (src/app/CMakeLists.txt)"
  "src/app/tools/sneak/sneak.cpp:2: includes <app/main_form.h>, which no family includes (src/app/CMakeLists.txt)"
  "src/app/tools/whole/whole.h:2: includes \"app/main_window.h\", which no family includes (src/app/CMakeLists.txt)"
  "src/app/tools/pong/pong.cpp:2: includes \"app/tools/ping/ping.h\" of family ping, which pong does not declare it needs (src/app/CMakeLists.txt)"
  "src/app/core_b.cpp:2: includes \"app/core_a.h\", which closes the include circle src/app/core_a -> src/app/core_b -> src/app/core_a"
  "src/app/tools/bad/bad.cpp:2: includes \"app/main_form.h\", which closes the include circle src/app/main_form -> src/app/tools/families -> src/app/tools/bad -> src/app/main_form"
  "src/app/tools/pong/pong.cpp:2: includes \"app/tools/ping/ping.h\", which closes the include circle src/app/tools/ping -> src/app/tools/pong -> src/app/tools/ping")

string(REPLACE ";" "\\;" err_escaped "${err}")
string(REPLACE "\n" ";" lines "${err_escaped}")
set(found "")
foreach(l ${lines})
  if(l MATCHES "^[^ ]+:[0-9]+: ")
    list(APPEND found "${l}")
  endif()
endforeach()
list(SORT found)

set(bad FALSE)
if(rc EQUAL 0)
  message(NOTICE "the check passed a tree with violations")
  set(bad TRUE)
endif()
foreach(e ${expected})
  if(NOT e IN_LIST found)
    message(NOTICE "missing: ${e}")
    set(bad TRUE)
  endif()
endforeach()
foreach(f ${found})
  if(NOT f IN_LIST expected)
    message(NOTICE "unexpected: ${f}")
    set(bad TRUE)
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "check output was:\n${err}")
endif()
