# SPDX-License-Identifier: GPL-3.0-or-later
# The shared HTML view (every window's pages), the page command bridge of the
# main window's views, and the main window.
add_library(quizora_htmlview STATIC
  ${CMAKE_CURRENT_LIST_DIR}/htmlview.cpp ${CMAKE_CURRENT_LIST_DIR}/htmlview.h)
target_include_directories(quizora_htmlview PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quizora_htmlview PUBLIC Qt6::WebEngineWidgets PRIVATE quizora_render)

add_library(quizora_bridge STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bridge.cpp ${CMAKE_CURRENT_LIST_DIR}/bridge.h)
target_link_libraries(quizora_bridge PUBLIC quizora_htmlview Qt6::WebChannel)
