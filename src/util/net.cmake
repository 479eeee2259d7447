# SPDX-License-Identifier: GPL-3.0-or-later
# Blocking HTTP requests with the program's conventions (needs Gui for the
# busy cursor, so not part of the core build).
add_library(quizora_net STATIC ${CMAKE_CURRENT_LIST_DIR}/net.cpp ${CMAKE_CURRENT_LIST_DIR}/net.h)
target_include_directories(quizora_net PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quizora_net PUBLIC Qt6::Core quizora_url PRIVATE Qt6::Network Qt6::Gui)
