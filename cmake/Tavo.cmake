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

# tavo_add_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, its cases registered with CTest.
# Every test runs offscreen, never opens a spreadsheet program and gets its own program folder.
function(tavo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock tavo_testmain)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVO3_NO_OPEN=1;ASAN_OPTIONS=detect_leaks=0"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tavo_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable; built, not run by the tests.
function(tavo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

include(GoogleTest)
