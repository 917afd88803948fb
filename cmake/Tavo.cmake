# Adds every immediate subfolder of DIR that has a CMakeLists.txt, so a new library or test folder
# joins the build without touching a shared list.
function(tavo_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir}/${child})
      add_subdirectory(${dir}/${child} ${CMAKE_BINARY_DIR}/${rel})
    endif()
  endforeach()
endfunction()

# tavo_add_data(TARGET ...): the targets that write delivered data into the build's data folder; building
# the program (or anything that depends on tavo_data) runs them first.
function(tavo_add_data)
  add_dependencies(tavo_data ${ARGN})
endfunction()

# tavo_add_test(NAME SOURCES ... LIBS ... [SOFFICE_TESTS pattern...]): one GoogleTest executable, its cases
# registered with CTest. Every test runs offscreen, never opens a spreadsheet program and gets its own
# program folder. The cases that run LibreOffice (GoogleTest patterns, Suite.Case or Suite.*) hold the
# soffice resource lock, so CTest never runs two of them at once; any other case that starts a
# conversion fails and says so (test_support.h, SofficeTurn). Listing the cases may take long on a loaded
# machine: its limit only stops a hang.
function(tavo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;SOFFICE_TESTS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock tavo_testmain)
  # Only the first variable of ENVIRONMENT reaches the test (the discovery flattens the list): test.sh
  # exports the others and test_main sets TAVO3_NO_OPEN itself; the soffice lock's state goes as an
  # argument that test_main reads.
  set(environment "QT_QPA_PLATFORM=offscreen;TAVO3_NO_OPEN=1;ASAN_OPTIONS=detect_leaks=0")
  set(others "")
  if(T_SOFFICE_TESTS)
    list(JOIN T_SOFFICE_TESTS ":" soffice)
    gtest_discover_tests(${name}
      TEST_FILTER "${soffice}"
      EXTRA_ARGS --tavo3-soffice-lock=held
      DISCOVERY_MODE PRE_TEST
      PROPERTIES RESOURCE_LOCK soffice ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 600)
    set(others "-${soffice}")
  endif()
  gtest_discover_tests(${name}
    TEST_FILTER "${others}"
    EXTRA_ARGS --tavo3-soffice-lock=none
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${environment}"
    DISCOVERY_TIMEOUT 600)
endfunction()

# tavo_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable; built, not run by the tests.
# It measures the program as it runs: its main() is the shared one (bench/shared/main.h), which makes the
# program's memory setting, so a source that brings the library's own main or a memory setting of its own
# stops the configuration.
function(tavo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  foreach(source IN LISTS B_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${path} text)
    if(text MATCHES "BENCHMARK_MAIN|mallopt|keepLargeBlocksOutOfTheHeap")
      message(FATAL_ERROR "${source}: a benchmark runs through bench/shared/main.h with the program's memory setting")
    endif()
  endforeach()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} tavo_benchmain benchmark::benchmark)
endfunction()

include(GoogleTest)

# tavo_widget_free(TARGET): the library is an engine or a model that windows call, so it builds without
# widgets. Its sources compile with cmake/widgetfree ahead of Qt's headers, where the first header every
# Qt Widgets, Gui and PrintSupport header includes stops the compile: a widget header reached directly
# or through one of our headers fails the build. When configuring ends, a library it links that brings
# Qt6::Widgets, Qt6::Gui or Qt6::PrintSupport fails the configuration too. Before the library compiles,
# a header of ours that it includes from a folder no library of its link list owns (a Core-only header
# of the UI layer, say) fails its build (cmake/widgetfree_includes.cmake).
function(tavo_widget_free target)
  target_include_directories(${target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/widgetfree)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _tavo_check_widget_free_links [[${target}]])")
endfunction()

function(_tavo_check_widget_free_links target)
  set(pending ${target})
  set(seen)
  set(folders)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(source_dir ${current} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${source_dir})
    if(NOT folder MATCHES "^\\.\\./")
      list(APPEND folders ${folder})
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item MATCHES "^Qt6?::(Widgets|Gui|PrintSupport)$")
        message(FATAL_ERROR "${target} is widget-free, but ${current} links ${item}")
      endif()
      if(TARGET ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  _tavo_check_widget_free_includes(${target} "${folders}")
endfunction()

# The build step that checks a widget-free library's includes against the folders of its link list; it
# runs again when any file it read changes.
function(_tavo_check_widget_free_includes target folders)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      list(APPEND files ${source})
    endif()
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/widgetfree)
  file(CONFIGURE OUTPUT ${dir}/${target}.cmake CONTENT [==[
set(TARGET [[@target@]])
set(SRC_ROOT [[@CMAKE_SOURCE_DIR@/src]])
set(ALLOWED [[@folders@]])
set(SOURCES [[@files@]])
]==] @ONLY)
  add_custom_command(OUTPUT ${dir}/${target}.stamp
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${dir}/${target}.cmake -DSTAMP=${dir}/${target}.stamp
            -DDEPFILE=${dir}/${target}.d -P ${CMAKE_SOURCE_DIR}/cmake/widgetfree_includes.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/widgetfree_includes.cmake ${dir}/${target}.cmake
    DEPFILE ${dir}/${target}.d
    COMMENT "Checking the includes of widget-free ${target}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${dir}/${target}.stamp)
  add_dependencies(${target} ${target}_includes)
endfunction()
