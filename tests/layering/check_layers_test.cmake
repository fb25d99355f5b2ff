# cmake -DCHECK=<check_layers.cmake> -DTREE=<tree> -P check_layers_test.cmake
# Runs the layering check on a small made-up tree beside this file and compares
# its findings with the ones the tree's expected_findings.txt lists, one a line,
# no more and no fewer; a tree that lists none must pass the check.
cmake_minimum_required(VERSION 3.25)
if(NOT TREE)
  set(TREE ${CMAKE_CURRENT_LIST_DIR}/tree)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE=${TREE}/table.cmake -DROOT=${TREE} -P ${CHECK}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)

file(STRINGS ${TREE}/expected_findings.txt expected)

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
if(expected AND rc EQUAL 0)
  message(NOTICE "the check passed a tree with violations")
  set(bad TRUE)
endif()
if(NOT expected AND NOT rc EQUAL 0)
  message(NOTICE "the check refused a tree without violations")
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
