# SPDX-License-Identifier: GPL-3.0-or-later
# One executable for every test with HTML views: WebEngine starts once. The
# main window's tests talk to a real quizora-server that they start.
quizora_add_test(NAME test_shell_views GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp ${CMAKE_CURRENT_LIST_DIR}/test_htmlview.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_bridge.cpp ${CMAKE_CURRENT_LIST_DIR}/test_mainwindow.cpp
          ${CMAKE_CURRENT_LIST_DIR}/testsupport.h
  LIBS quizora_mainwindow quizora_bridge quizora_render quizora_settings quizora_options
       quizora_help quizora_loading Qt6::HttpServer)
if(TARGET quizora-server)
  target_compile_definitions(test_shell_views PRIVATE
    QUIZORA_SERVER_BINARY="$<TARGET_FILE:quizora-server>")
  add_dependencies(test_shell_views quizora-server)
endif()

quizora_add_test(NAME test_shell_pages SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_pages.cpp
  LIBS quizora_mainpages quizora_learn)
