# SPDX-License-Identifier: GPL-3.0-or-later
quizora_add_test(NAME test_net GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_net.cpp ${CMAKE_CURRENT_LIST_DIR}/test_net_server.h
  LIBS quizora_net Qt6::Network Qt6::Gui)
