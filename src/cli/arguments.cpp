// SPDX-License-Identifier: GPL-3.0-or-later
#include "arguments.h"

// Each value option is registered with an empty description and its placeholder name.
CommandLine::CommandLine(const QString& command, const QList<ValueOption>& options)
    : m_command(command) {
    for (const ValueOption& option : options)
        m_parser.addOption({option.name, QString(), option.valueName});
}

Result<void> CommandLine::read(const QStringList& args, qsizetype count,
                               const QString& countError) {
    // The command name is put first because `QCommandLineParser::parse` takes the first element as
    // the program name and skips it.
    if (!m_parser.parse(QStringList{m_command} + args))
        return fail(m_parser.errorText());
    // The count is checked only after parsing succeeded, so an option error is reported before a
    // count error.
    if (m_parser.positionalArguments().size() != count)
        return fail(countError);
    return {};
}

std::optional<QString> CommandLine::value(const QString& option) const {
    if (!m_parser.isSet(option))
        return std::nullopt;
    return m_parser.value(option);
}

std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // A non-number, or one outside the `int` range, fails through `ok`. For example, "7" with [0,
    // 5] gives nothing.
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}
