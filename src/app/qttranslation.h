// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Installs the program's Romanian translation of Qt's own texts (the buttons
/// of message boxes, the file dialog, the edit menu of text fields), which the
/// system's Qt does not carry. Needs the application object; false when the
/// translation could not be installed (Qt's English texts then stay).
bool installQtTranslation();
