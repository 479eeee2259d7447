# SPDX-License-Identifier: GPL-3.0-or-later
quizora_add_test(NAME test_settings SOURCES test_settings.cpp LIBS quizora_settings)
