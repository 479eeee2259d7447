# SPDX-License-Identifier: GPL-3.0-or-later
# The loading window: runs the reader or a download with its progress.
add_library(quizora_loading STATIC
  ${CMAKE_CURRENT_LIST_DIR}/unitLoading.cpp ${CMAKE_CURRENT_LIST_DIR}/unitLoading.h)
target_include_directories(quizora_loading PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quizora_loading PUBLIC Qt6::Widgets quizora_questionset PRIVATE quizora_net)
