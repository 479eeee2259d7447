# SPDX-License-Identifier: GPL-3.0-or-later
# URL helpers: pure text functions, no network.
add_library(quizora_url STATIC ${CMAKE_CURRENT_LIST_DIR}/url.cpp ${CMAKE_CURRENT_LIST_DIR}/url.h)
target_include_directories(quizora_url PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quizora_url PUBLIC Qt6::Core PRIVATE quizora_util)
