# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers shared by every folder's CMakeLists.txt.

# The tests of what runs on more than one thread (the server's database
# worker under pipelined clients on a thread of their own, the history store,
# the learning search): the ThreadSanitizer build (preset tsan) builds and
# runs these only. test_server and test_publishing_limits stay out: their
# clients are QNetworkAccessManager, whose own HTTP thread (Qt, not built with
# ThreadSanitizer) hands Qt's memory back and forth in ways it cannot follow.
set(QUIZORA_THREAD_TESTS test_framing test_history test_search test_learning)

# quizora_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [LABELS <labels...>])
# One Qt Test executable, registered with CTest under its own name. Tests with
# windows get the offscreen platform and WebEngine's sandbox switched off
# (the machines run the tests as root).
# Labels: "window" for the windows' wiring tests (test_<area>_window) and the
# HTML view's (test_view), which the sanitizer build of the windows (preset
# asan-windows) builds (target window_tests) and runs; "threads" for the
# QUIZORA_THREAD_TESTS (target thread_tests).
function(quizora_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  # Tests find their data in the source tree; nothing installed may.
  target_compile_definitions(${T_NAME} PRIVATE QUIZORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QUIZORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen" "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox"
         "QTWEBENGINE_DISABLE_SANDBOX=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_GUI AND T_NAME MATCHES "^test_(.+_window|view)$")
    list(APPEND T_LABELS window)
    add_dependencies(window_tests ${T_NAME})
  endif()
  if(T_NAME IN_LIST QUIZORA_THREAD_TESTS)
    list(APPEND T_LABELS threads)
    add_dependencies(thread_tests ${T_NAME})
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# quizora_add_library(<name> SOURCES <files...> [LINKS <target_link_libraries arguments...>])
# A static library whose headers are included by their plain names from its folder.
function(quizora_add_library NAME)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${NAME} STATIC ${L_SOURCES})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(L_LINKS)
    target_link_libraries(${NAME} ${L_LINKS})
  endif()
endfunction()
