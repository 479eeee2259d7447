# SPDX-License-Identifier: GPL-3.0-or-later
# The options dialog over the settings store.
add_library(quizora_options STATIC unitOptiuni.cpp unitOptiuni.h)
target_include_directories(quizora_options PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quizora_options PUBLIC Qt6::Widgets quizora_settings)
