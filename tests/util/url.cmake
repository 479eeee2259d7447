# SPDX-License-Identifier: GPL-3.0-or-later
quizora_add_test(NAME test_url SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_url.cpp LIBS quizora_url)
