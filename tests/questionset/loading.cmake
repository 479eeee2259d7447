# SPDX-License-Identifier: GPL-3.0-or-later
quizora_add_test(NAME test_loading GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_loading.cpp
  LIBS quizora_loading Qt6::Widgets Qt6::Network)
