# SPDX-License-Identifier: GPL-3.0-or-later
# The settings store (no windows). The proxy password goes to the system
# keychain through QtKeychain.
find_package(Qt6Keychain REQUIRED)
add_library(quizora_settings STATIC settings.cpp settings.h)
target_include_directories(quizora_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quizora_settings PUBLIC Qt6::Core PRIVATE qt6keychain)
