# The moc step does not notice a file that a glob added after its first run
# (its rule depends on the files it saw last time). When the globbed list
# changes, removing the step's timestamp makes it run again.
function(zel_autogen_on_new_files target files)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" content "${files}")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${content}")
  endif()
endfunction()

# zel_moc_output_without_werror()
# Called once all targets exist: what moc writes is Qt's code, not ours, so a
# warning in it (a newer Qt) stays a warning under ZEL_WERROR.
function(zel_moc_output_without_werror)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(automoc ${t} AUTOMOC)
      if(automoc)
        get_target_property(bin ${t} BINARY_DIR)
        set_source_files_properties(${bin}/${t}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${t} PROPERTIES COMPILE_OPTIONS -Wno-error)
      endif()
    endforeach()
  endwhile()
endfunction()

# The layers, lowest first. A library or program links only targets of its own
# or a lower layer, and includes files only of itself and what it links
# (directly or through them), never of the test code; "programs" stands for
# every executable under programs/. The build checks both whenever a source
# changes, and so does the "layering" test on every ctest run.
set(ZEL_LAYERS
  "platform"
  "common"
  "device device_can plots"
  "serial simulator"
  "app ddeclient starters"
  "programs")

# zel_layered(<target> <layer> <folders...>)
# Puts a target under the layering check: its layer name and the folders
# (relative to the source root) whose files it owns.
function(zel_layered target layer)
  set_property(GLOBAL APPEND PROPERTY ZEL_LAYERED_TARGETS ${target})
  file(RELATIVE_PATH declared ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  set_target_properties(${target} PROPERTIES
    ZEL_LAYER ${layer} ZEL_DIRS "${ARGN}" ZEL_DECLARED ${declared})
endfunction()

# zel_circle_free(<folder> FAMILIES <folder> BANNED <headers...> ROLES <headers...>)
# Puts a folder (relative to the source root) under the include-circle check: no
# circle of includes among its files, a file and its header counting as one and
# each sub-folder of FAMILIES as one. A family includes only its own folder, the
# families it declares with zel_family_needs and what lies outside the families
# (and through that, only those families again), and never one of the BANNED
# headers (as written in an include, "app/x.h") nor a header that leads to one
# of them. The classes that the ROLES headers define are the parts of the main
# window that a family is given: no file of the folder casts to one, and no
# family casts dynamically or takes the window from FormMngr.MyOwner.
function(zel_circle_free folder)
  cmake_parse_arguments(ARG "" "FAMILIES" "BANNED;ROLES" ${ARGN})
  file(RELATIVE_PATH declared ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  set_property(GLOBAL APPEND PROPERTY ZEL_CIRCLE_FREE ${folder})
  set_property(GLOBAL PROPERTY ZEL_${folder}_FAMILIES ${ARG_FAMILIES})
  set_property(GLOBAL PROPERTY ZEL_${folder}_BANNED ${ARG_BANNED})
  set_property(GLOBAL PROPERTY ZEL_${folder}_ROLES ${ARG_ROLES})
  set_property(GLOBAL PROPERTY ZEL_${folder}_DECLARED ${declared})
endfunction()

# zel_family_needs(<families folder> <family> <families...>)
# The families whose headers the files of <family> may include.
function(zel_family_needs root family)
  set_property(GLOBAL APPEND PROPERTY ZEL_FAMILY_FOLDERS ${root}/${family})
  set_property(GLOBAL PROPERTY ZEL_${root}/${family}_NEEDS ${ARGN})
endfunction()

# The folders of the test code, which no library or program includes.
set(ZEL_TEST_DIRS tests bench fuzz)

# zel_add_layering_check()
# Called once all targets exist: writes what the check needs (the layers, and
# per target its folders, include folders and the layered targets it links),
# runs it in the build before any executable is built (again when a file under
# src/ or programs/ or the table changes; a finding fails the build) and
# registers it as the "layering" test.
function(zel_add_layering_check)
  get_property(targets GLOBAL PROPERTY ZEL_LAYERED_TARGETS)
  set(out "# Written by CMake for cmake/check_layers.cmake.\n")
  string(APPEND out "set(ZEL_LAYERS")
  foreach(layer ${ZEL_LAYERS})
    string(APPEND out " \"${layer}\"")
  endforeach()
  string(APPEND out ")\nset(ZEL_TARGETS ${targets})\nset(ZEL_TEST_DIRS ${ZEL_TEST_DIRS})\n"
    "set(ZEL_BINARY_DIR ${CMAKE_BINARY_DIR})\n")
  foreach(t ${targets})
    get_target_property(layer ${t} ZEL_LAYER)
    get_target_property(dirs ${t} ZEL_DIRS)
    get_target_property(declared ${t} ZEL_DECLARED)
    get_target_property(links ${t} LINK_LIBRARIES)
    set(known "")
    foreach(l ${links})
      if(l IN_LIST targets)
        list(APPEND known ${l})
      endif()
    endforeach()
    # The include folders as the compiler gets them, those of linked libraries too.
    string(APPEND out "set(ZEL_${t}_LAYER ${layer})\nset(ZEL_${t}_DIRS ${dirs})\n"
      "set(ZEL_${t}_DECLARED ${declared})\nset(ZEL_${t}_LINKS ${known})\n"
      "set(ZEL_${t}_INCLUDES \"$<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>\")\n")
  endforeach()
  get_property(free GLOBAL PROPERTY ZEL_CIRCLE_FREE)
  string(APPEND out "set(ZEL_CIRCLE_FREE ${free})\n")
  foreach(folder ${free})
    foreach(what FAMILIES BANNED ROLES DECLARED)
      get_property(v GLOBAL PROPERTY ZEL_${folder}_${what})
      string(APPEND out "set(ZEL_${folder}_${what} ${v})\n")
    endforeach()
  endforeach()
  get_property(families GLOBAL PROPERTY ZEL_FAMILY_FOLDERS)
  foreach(family ${families})
    get_property(v GLOBAL PROPERTY ZEL_${family}_NEEDS)
    string(APPEND out "set(ZEL_${family}_NEEDS ${v})\n")
  endforeach()
  # Written only when its content changes, so that a new configure alone does
  # not run the check again.
  set(table ${CMAKE_BINARY_DIR}/layering_table.cmake)
  file(GENERATE OUTPUT ${table} CONTENT "${out}")
  set(check ${CMAKE_COMMAND} -DTABLE=${table} -DROOT=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)

  # Every file, whatever its ending: the check refuses the ones it cannot read.
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS LIST_DIRECTORIES false
    ${CMAKE_SOURCE_DIR}/src/* ${CMAKE_SOURCE_DIR}/programs/*)
  set(stamp ${CMAKE_BINARY_DIR}/layering.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake ${table} ${checked}
    COMMENT "Checking the layering of src/ and programs/"
    VERBATIM)
  add_custom_target(layering_check ALL DEPENDS ${stamp})
  # Every executable is built after the check, so that building one program
  # alone (--target Ka_rs) runs it too; the libraries compile meanwhile.
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    get_property(all DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${all})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE")
        add_dependencies(${t} layering_check)
      endif()
    endforeach()
  endwhile()
  if(ZEL_BUILD_TESTS)
    add_test(NAME layering COMMAND ${check})
  endif()
endfunction()

# zel_subsystem(<target> DEPS <libs...>)
# One static library from every .cpp/.h in the calling folder (not its sub-folders
# that have their own CMakeLists.txt).
function(zel_subsystem target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_DIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d ${ARG_EXTRA_DIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${more})
  endforeach()
  add_library(${target} STATIC ${srcs})
  zel_autogen_on_new_files(${target} "${srcs}")
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(dirs ${dir})
  foreach(d ${ARG_EXTRA_DIRS})
    list(APPEND dirs ${dir}/${d})
  endforeach()
  zel_layered(${target} ${target} ${dirs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ZEL_PROGRAM_LTO)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
endfunction()

# zel_test_suite(<name> DEPS <libs...>)
# One GoogleTest executable from every .cpp in the calling folder, its cases
# listed for ctest; GUI cases run on the offscreen platform. A suite whose name
# ends in "Child" holds cases that only a parent case runs, as this executable
# in a process of its own (--gtest_filter=<suite>.<case>): they are not listed.
function(zel_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  zel_autogen_on_new_files(${name} "${srcs}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest Qt6::Test)
  # The state probes of every library the suite links, directly or through others.
  set(seen "")
  set(todo ${ARG_DEPS})
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(imported ${lib} IMPORTED)
    if(NOT imported)
      get_target_property(links ${lib} LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
    if(TARGET state_probes_${lib})
      target_link_libraries(${name} PRIVATE state_probes_${lib})
    endif()
  endwhile()
  gtest_discover_tests(${name}
    TEST_FILTER "-*Child.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
