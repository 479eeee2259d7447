// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagecommandtable.h"

#include "wireprotocol.h"

#include <algorithm>

const std::array<PageCommandEntry, 13>& pageCommands() {
    using C = PageCommand;
    // Built once, on the first call, as a function-local static and returned by reference ever
    // after. The rows follow the dispatch numbers in rising order, and only Download takes
    // arguments (two).
    static const std::array<PageCommandEntry, 13> commands{{
        {C::Load, wire::loadCommand.data(), 0},
        {C::Online, "xonline", 0},
        {C::Download, wire::downloadCommand.data(), 2},
        {C::Standard, wire::standardCommand.data(), 0},
        {C::Exemplu1, "xexemplu1", 0},
        {C::Exemplu2, "xexemplu2", 0},
        {C::Invatare, "xinvatare", 0},
        {C::Testare, "xtestare", 0},
        {C::Examen, "xexamen", 0},
        {C::Export, wire::exportCommand.data(), 0},
        {C::OptiuniInvatare, "xoptiuniinvatare", 0},
        {C::OptiuniTestare, "xoptiunitestare", 0},
        {C::OptiuniExamen, "xoptiuniexamen", 0},
    }};
    return commands;
}

std::optional<PageCommand> findPageCommand(QStringView name) {
    // Lower-cases a copy of the name, so "XOnline" and "xonline" both match the Online row. The
    // table's names are stored in lower case, so a plain comparison is enough after that.
    const QString lower = name.toString().toLower();
    // Linear scan over the thirteen rows; a name matching no row gives std::nullopt.
    for (const PageCommandEntry& entry : pageCommands()) {
        if (lower == QLatin1StringView(entry.name))
            return entry.command;
    }
    return std::nullopt;
}

const PageCommandEntry& pageCommandEntry(PageCommand command) {
    const auto& table = pageCommands();
    // Precondition: `command` must have a row in the table, because the result of find_if is
    // dereferenced without checking it against the end.
    return *std::find_if(table.begin(), table.end(), [command](const PageCommandEntry& entry) {
        return entry.command == command;
    });
}

QString pageCommandName(PageCommand command) {
    return QLatin1StringView(pageCommandEntry(command).name);
}

QString pageCommandCall(PageCommand command) {
    // Produces a call with no arguments; Online, for example, gives "window.external.xonline()".
    return QStringLiteral("window.external.%1()").arg(pageCommandName(command));
}

QString pageCommandHref(PageCommand command) {
    return QStringLiteral("javascript:") + pageCommandCall(command);
}

QString pageCommandMarker(const QString& token, PageCommand command) {
    // Joins the page's token and the command name with a colon; token "abc" with Online gives
    // "abc:xonline".
    return token + QLatin1Char(':') + pageCommandName(command);
}
