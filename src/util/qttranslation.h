// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Installs the Romanian translation of Qt's own texts (the buttons of message
/// boxes, the file, print and page setup dialogs, the edit menu of text
/// fields, the command-line parser's help and errors), which the system's Qt
/// does not carry. Needs the application object; false when the
/// translation could not be installed (Qt's English texts then stay).
bool installQtTranslation();
