# SPDX-License-Identifier: GPL-3.0-or-later
quizora_add_test(NAME test_options SOURCES test_options.cpp LIBS quizora_options GUI)
