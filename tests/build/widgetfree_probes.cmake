# Builds each probe of the widget-free guard and checks the outcome: the Core-only probe builds, the others
# fail with the guard's message for their case (not with some other compile or link error).
cmake_minimum_required(VERSION 3.25)
set(widget_header "a widget-free library includes a QtWidgets header")
set(outside_links "a widget-free library includes a header outside its link list:")
set(probes ${CMAKE_CURRENT_LIST_DIR}/probes)
# Each case: the probe, then what its failure must say (nothing: it builds).
foreach(case IN ITEMS "core_only" "direct;${widget_header}"
                      "transitive;${outside_links};widgetfree_probe_transitive: ${probes}/transitive.cpp includes shell/appWindows.h"
                      "ui_call;${outside_links};widgetfree_probe_ui_call: ${probes}/ui_call.cpp includes platform/ui/dialogs.h"
                      "upward;${outside_links};widgetfree_probe_upward: ${probes}/upward.cpp includes quotereports/statistics.h")
  list(POP_FRONT case probe)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target widgetfree_probe_${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT case AND NOT result EQUAL 0)
    message(FATAL_ERROR "probe ${probe} should build:\n${output}")
  endif()
  if(case AND result EQUAL 0)
    message(FATAL_ERROR "probe ${probe} built, but should have stopped with \"${case}\"")
  endif()
  foreach(expected IN LISTS case)
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "probe ${probe} failed without \"${expected}\":\n${output}")
    endif()
  endforeach()
endforeach()
