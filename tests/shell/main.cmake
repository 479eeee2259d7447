# SPDX-License-Identifier: GPL-3.0-or-later
# One executable for every test with HTML views: WebEngine starts once.
quizora_add_test(NAME test_shell_views GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp ${CMAKE_CURRENT_LIST_DIR}/test_htmlview.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_bridge.cpp
          ${CMAKE_CURRENT_LIST_DIR}/testsupport.h
  LIBS quizora_bridge quizora_render Qt6::HttpServer)
