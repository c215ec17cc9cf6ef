# The layer check's own test (cmake -DSOURCE_DIR=... -DWORK_DIR=... -P CheckLayersTest.cmake): small
# source trees, each with one hole, and the check must refuse each with a line naming the hole; the same
# tree without the hole must pass.

if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "CheckLayersTest: give -DSOURCE_DIR=<the source root> -DWORK_DIR=<a scratch folder>")
endif()

set(failures "")

# A tree under WORK_DIR/<name> from "path|content" entries (content lines joined by "\n").
function(make_tree name)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  foreach(entry ${ARGN})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} path)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 content)
    file(WRITE ${WORK_DIR}/${name}/${path} "${content}\n")
  endforeach()
endfunction()

function(run_check name out_result out_output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/${name} -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

# expect_refused(name "what the refusal names" entries...)
function(expect_refused name expected)
  make_tree(${name} ${ARGN})
  run_check(${name} result output)
  if(result EQUAL 0)
    set(failures "${failures}\n  ${name}: the check passed a tree with the hole" PARENT_SCOPE)
  elseif(NOT output MATCHES "${expected}")
    set(failures "${failures}\n  ${name}: refused, but not for the hole (wanted '${expected}'):\n${output}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_passed name)
  make_tree(${name} ${ARGN})
  run_check(${name} result output)
  if(NOT result EQUAL 0)
    set(failures "${failures}\n  ${name}: a tree without holes was refused:\n${output}" PARENT_SCOPE)
  endif()
endfunction()

set(base
  "platform/CMakeLists.txt|tarvo_library(tarvo_forms SOURCES form.h)"
  "platform/form.h|#pragma once"
  "windows/CMakeLists.txt|tarvo_library(tarvo_windows SOURCES boxes.h DEPS tarvo_forms)"
  "windows/boxes.h|#include \"platform/form.h\""
  "radiated/CMakeLists.txt|tarvo_library(tarvo_radiated SOURCES window/ui.h DEPS tarvo_windows)"
  "radiated/window/ui.h|#include \"radiated/run/run.h\""
  "radiated/run/CMakeLists.txt|tarvo_library(tarvo_radrun SOURCES run.h DEPS tarvo_windows)"
  "radiated/run/run.h|#include \"windows/boxes.h\"\n#include \"radiated/panel/panel.h\""
  "automotive/CMakeLists.txt|tarvo_library(tarvo_automotive SOURCES ui.h DEPS tarvo_windows)\ninclude(parts.cmake)"
  "automotive/parts.cmake|target_link_libraries(tarvo_automotive PUBLIC tarvo_forms)"
  "automotive/ui.h|#include <windows/boxes.h>\n#include <QString>"
  "monitor/CMakeLists.txt|tarvo_library(tarvo_monitor SOURCES check.h DEPS tarvo_forms)"
  "monitor/check.h|#include \"platform/form.h\""
  "runcore/CMakeLists.txt|tarvo_library(tarvo_runcore SOURCES rule.h DEPS tarvo_forms tarvo_monitor)"
  "runcore/rule.h|#include \"platform/form.h\"\n#include \"monitor/check.h\""
  "radiated/panel/CMakeLists.txt|tarvo_library(tarvo_radpanel SOURCES panel.h DEPS tarvo_windows)"
  "radiated/panel/panel.h|#include \"windows/boxes.h\""
  "conducted/CMakeLists.txt|tarvo_library(tarvo_conducted SOURCES window/ui.h DEPS tarvo_condrun)"
  "conducted/window/ui.h|#include \"conducted/run/run.h\""
  "conducted/run/CMakeLists.txt|tarvo_library(tarvo_condrun SOURCES run.h DEPS tarvo_runcore)"
  "conducted/run/run.h|#include \"runcore/rule.h\"\n#include \"windows/boxes.h\"")

expect_passed(clean ${base})

# A sideways link written in a *.cmake file the folder includes.
expect_refused(sideways_link_in_cmake_file
  "automotive/parts.cmake: links tarvo_radiated"
  ${base} "automotive/parts.cmake|target_link_libraries(tarvo_automotive PUBLIC tarvo_radiated)")

# An include written with angle brackets that runs sideways.
expect_refused(angle_bracket_include
  "automotive/ui.h: #include <radiated/window/ui.h> runs upward or sideways"
  ${base} "automotive/ui.h|#include <radiated/window/ui.h>")

# A run that includes its own window.
expect_refused(run_includes_its_window
  "radiated/run/run.h: #include \"radiated/window/ui.h\" runs upward or sideways"
  ${base} "radiated/run/run.h|#include \"radiated/window/ui.h\"")

# A run linking its window's library.
expect_refused(run_links_its_window
  "radiated/run/CMakeLists.txt: links tarvo_radiated"
  ${base} "radiated/run/CMakeLists.txt|tarvo_library(tarvo_radrun SOURCES run.h DEPS tarvo_radiated)")

# A window that includes another application's run.
expect_refused(window_includes_another_apps_run
  "radiated/window/ui.h: #include \"conducted/run/run.h\" runs upward or sideways"
  ${base} "radiated/window/ui.h|#include \"radiated/run/run.h\"\n#include \"conducted/run/run.h\"")

# A window linking another application's run library.
expect_refused(window_links_another_apps_run
  "radiated/CMakeLists.txt: links tarvo_condrun"
  ${base} "radiated/CMakeLists.txt|tarvo_library(tarvo_radiated SOURCES window/ui.h DEPS tarvo_windows tarvo_condrun)")

# A run that uses another application's panel routines.
expect_refused(run_includes_another_apps_panel
  "conducted/run/run.h: #include \"radiated/panel/panel.h\" runs upward or sideways"
  ${base} "conducted/run/run.h|#include \"runcore/rule.h\"\n#include \"radiated/panel/panel.h\"")

# The run core that includes what the windows share (they stand side by side).
expect_refused(runcore_includes_windows
  "runcore/rule.h: #include \"windows/boxes.h\" runs upward or sideways"
  ${base} "runcore/rule.h|#include \"platform/form.h\"\n#include \"windows/boxes.h\"")

# A panel routine that includes its run.
expect_refused(panel_includes_its_run
  "radiated/panel/panel.h: #include \"radiated/run/run.h\" runs upward or sideways"
  ${base} "radiated/panel/panel.h|#include \"radiated/run/run.h\"")

# A panel library linking its run's library.
expect_refused(panel_links_its_run
  "radiated/panel/CMakeLists.txt: links tarvo_radrun"
  ${base} "radiated/panel/CMakeLists.txt|tarvo_library(tarvo_radpanel SOURCES panel.h DEPS tarvo_radrun)")

# The EUT monitoring's channels that reach up into the run core (they lie below it).
expect_refused(monitor_includes_runcore
  "monitor/check.h: #include \"runcore/rule.h\" runs upward or sideways"
  ${base} "monitor/check.h|#include \"runcore/rule.h\"")
expect_refused(monitor_links_runcore
  "monitor/CMakeLists.txt: links tarvo_runcore"
  ${base} "monitor/CMakeLists.txt|tarvo_library(tarvo_monitor SOURCES check.h DEPS tarvo_runcore)")

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "The layer check let holes through:${failures}")
endif()
message(STATUS "The layer check refuses every hole it was fed.")
