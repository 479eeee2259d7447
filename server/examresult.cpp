// SPDX-License-Identifier: GPL-3.0-or-later
#include "examresult.h"

#include "wireprotocol.h"

#include <QRegularExpression>
#include <limits>

namespace {

// A key given twice could be read differently by different layers, so only
// a key given exactly once counts.
std::optional<QString> single(const QUrlQuery& query, const QString& key) {
    // An absent key gives an empty list and a repeated key gives two or more values, so both yield
    // nothing. Values arrive fully percent-decoded, so every check below sees the decoded text.
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
    if (values.size() != 1)
        return std::nullopt;
    return values.first();
}

// Only the \A and \z anchors inside each pattern make this a whole-text test; a pattern without
// them would accept a match anywhere in the text.
bool matchesWhole(const QRegularExpression& pattern, QStringView text) {
    return pattern.match(text).hasMatch();
}

} // namespace

bool isClientId(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9A-Za-z-]{36}\\z"));
    return matchesWhole(pattern, text);
}

bool isSetId(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[1-9][0-9]{0,17}\\z"));
    return matchesWhole(pattern, text);
}

std::optional<qint64> parseDuration(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("\\A([0-9]{2,9})m([0-5][0-9])s\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "12m05s" gives 12 * 60 + 5 = 725. "5m03s" fails because minutes need at least two digits. At
    // most nine digits of minutes keeps the product well inside qint64.
    return match.capturedView(1).toLongLong() * 60 + match.capturedView(2).toLongLong();
}

std::optional<ExamResult> parseExamResult(const QUrlQuery& query) {
    // Up to ten digits with an optional minus, so "9999999999" passes the pattern but is rejected
    // by the 32-bit range check that follows.
    static const QRegularExpression integer(QStringLiteral("\\A-?[0-9]{1,10}\\z"));

    const auto flag = single(query, wire::publishField);
    const auto client = single(query, wire::clientIdField);
    const auto test = single(query, wire::setIdField);
    const auto score = single(query, wire::scoreField);
    const auto duration = single(query, wire::durationField);
    if (!flag || *flag != wire::publishFlag || !client || !test || !score || !duration)
        return std::nullopt;
    if (!isClientId(*client))
        return std::nullopt;
    // An empty id_test is accepted and leaves setId unset; any other value must be a valid set
    // number.
    if (!test->isEmpty() && !isSetId(*test))
        return std::nullopt;
    if (!matchesWhole(integer, *score))
        return std::nullopt;
    const qint64 points = score->toLongLong();
    if (points < std::numeric_limits<qint32>::min() || points > std::numeric_limits<qint32>::max())
        return std::nullopt;
    const std::optional<qint64> seconds = parseDuration(*duration);
    // The limit is 4294967296 / 1000 = 4294967 seconds after integer division, which is 71582m47s;
    // "71582m48s" is refused.
    if (!seconds || *seconds > maxDurationSeconds)
        return std::nullopt;

    ExamResult result;
    result.clientId = *client;
    if (!test->isEmpty())
        result.setId = test->toLongLong();
    result.score = qint32(points);
    result.durationSeconds = *seconds;
    return result;
}
