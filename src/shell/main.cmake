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

# The pages the main window writes (no windows).
add_library(quizora_mainpages STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pages.cpp ${CMAKE_CURRENT_LIST_DIR}/pages.h)
target_include_directories(quizora_mainpages PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quizora_mainpages PUBLIC Qt6::Core quizora_questionset PRIVATE quizora_learn)
target_compile_definitions(quizora_mainpages PUBLIC QUIZORA_VERSION="${PROJECT_VERSION}")

add_library(quizora_mainwindow STATIC
  ${CMAKE_CURRENT_LIST_DIR}/unitMain.cpp ${CMAKE_CURRENT_LIST_DIR}/unitMain.h)
target_link_libraries(quizora_mainwindow
  PUBLIC Qt6::Widgets quizora_questionset quizora_bridge
  PRIVATE quizora_mainpages quizora_settings quizora_options quizora_help quizora_loading
          quizora_net quizora_export)
