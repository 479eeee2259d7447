// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// An option of a command that takes a value, and the value's placeholder.
struct ValueOption {
    QString name;
    QString valueName;
};

/// The arguments of one command (after its name): value options and a fixed
/// number of positional arguments.
class CommandLine {
public:
    CommandLine(const QString& command, const QList<ValueOption>& options);

    /// Reads `args`; fails on a wrong option, or with `countError` when there
    /// are not exactly `count` positional arguments.
    Result<void> read(const QStringList& args, qsizetype count, const QString& countError);

    QStringList positional() const { return m_parser.positionalArguments(); }
    /// The value given to `option`, or nothing when it was not given.
    std::optional<QString> value(const QString& option) const;

private:
    QString m_command;
    QCommandLineParser m_parser;
};

/// A decimal integer within [low, high], or nothing.
std::optional<int> numberIn(const QString& text, int low, int high);
