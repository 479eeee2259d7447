// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

/// The commands that pages may call as window.external.<name>(...); the value
/// is the command's fixed dispatch number.
enum class PageCommand {
    Load = 1,
    Online = 2,
    Download = 3,
    Standard = 10,
    Exemplu1 = 11,
    Exemplu2 = 12,
    Invatare = 21,
    Testare = 22,
    Examen = 23,
    Export = 24,
    OptiuniInvatare = 31,
    OptiuniTestare = 32,
    OptiuniExamen = 33,
};

/// One row of the command table.
struct PageCommandEntry {
    PageCommand command;
    const char* name; ///< lower case, as pages call it
    int arguments;    ///< texts the command takes; missing ones arrive empty
};

/// The thirteen commands, in the order of their numbers: the one table that
/// the bridge, the pages and the main window use.
const std::array<PageCommandEntry, 13>& pageCommands();

/// The command of a name, compared in lower case; nothing for another name.
std::optional<PageCommand> findPageCommand(QStringView name);

/// The row of a command.
const PageCommandEntry& pageCommandEntry(PageCommand command);

/// The command's name, e.g. "xload".
QString pageCommandName(PageCommand command);

/// The call a page's script makes for a command without arguments:
/// "window.external.xload()".
QString pageCommandCall(PageCommand command);

/// The same as a link target: "javascript:window.external.xload()".
QString pageCommandHref(PageCommand command);

/// The attribute that marks the program's own command links and buttons on
/// its pages; only the user's press on such an element runs its command.
inline constexpr auto pageCommandAttribute = "data-quizora-command";

/// The attribute's value for a command on the page written with `token`:
/// "<token>:xload".
QString pageCommandMarker(const QString& token, PageCommand command);
