// SPDX-License-Identifier: GPL-3.0-or-later
#include "updateversion.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype maxDigits = 9; // every part fits an int

/// The numbers of a dotted version, without trailing zeros; nothing for a
/// text that is not one.
std::optional<QList<int>> versionNumbers(const QString& text) {
    QList<int> numbers;
    for (const QString& part : text.split(u'.')) {
        if (part.isEmpty() || part.size() > maxDigits ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        numbers << part.toInt();
    }
    while (!numbers.isEmpty() && numbers.constLast() == 0)
        numbers.removeLast();
    return numbers;
}

/// Negative, zero or positive as `a` is before, equal to or after `b`;
/// nothing when either is not a version.
std::optional<int> compareVersions(const QString& a, const QString& b) {
    const std::optional<QList<int>> first = versionNumbers(a);
    const std::optional<QList<int>> second = versionNumbers(b);
    if (!first || !second)
        return std::nullopt;
    if (std::lexicographical_compare(first->begin(), first->end(), second->begin(), second->end()))
        return -1;
    return *first == *second ? 0 : 1;
}

} // namespace

bool isLaterVersion(const QString& offered, const QString& own) {
    const std::optional<int> order = compareVersions(offered, own);
    return order && *order > 0;
}

bool isOlderVersion(const QString& signedVersion, const QString& own) {
    const std::optional<int> order = compareVersions(signedVersion, own);
    return !order || *order < 0;
}
