# Builds each probe of the widget-free guard and checks the outcome: the Core-only probe builds, the two
# that reach a widget header fail with the guard's message (not with some other compile error).
foreach(case IN ITEMS "core_only;builds" "direct;fails" "transitive;fails")
  list(GET case 0 probe)
  list(GET case 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target widgetfree_probe_${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "builds" AND NOT result EQUAL 0)
    message(FATAL_ERROR "probe ${probe} should build:\n${output}")
  endif()
  if(expected STREQUAL "fails")
    if(result EQUAL 0)
      message(FATAL_ERROR "probe ${probe} includes a widget header but built")
    endif()
    if(NOT output MATCHES "a widget-free library includes a QtWidgets header")
      message(FATAL_ERROR "probe ${probe} failed without the guard's message:\n${output}")
    endif()
  endif()
endforeach()
