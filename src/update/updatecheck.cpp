// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatecheck.h"

#include "text.h"
#include "updateversion.h"
#include "wireprotocol.h"

#include <algorithm>

// An answer that does not begin with wire::answerOk, or does not split into exactly three parts,
// gives the default UpdateAnswer, whose kind is ConnectionError.
UpdateAnswer readUpdateAnswer(const QString& answer, const QString& ownVersion) {
    if (!answer.startsWith(wire::answerOk))
        return {};
    const QStringList parts = splitBy(wire::answerSeparator, answer);
    if (parts.size() != 3)
        return {};
    // Our own version, an older one, or no version at all: nothing to install.
    if (!isLaterVersion(parts.at(1), ownVersion))
        return {UpdateAnswer::Kind::UpToDate, {}, {}};
    return {UpdateAnswer::Kind::NewVersion, parts.at(1), parts.at(2)};
}

QString updateCheckFields(const QString& clientId) {
    return wire::updateCheckForm(clientId);
}

// Every blank becomes "%32": "/opt/my app/quizora" gives "/opt/my%32app/quizora".
QString updaterParameter(const QString& programFile) {
    QString parameter = programFile;
    return parameter.replace(QLatin1Char(' '), QStringLiteral("%32"));
}

bool updaterCanName(const QString& programFile) {
    return !programFile.contains(QLatin1String("%32"));
}

// Halves go to the even neighbour. With 1 of 8 bytes, 100 / 8 is 12 with a rest of 4; twice the
// rest is 8, equal to the size, and 12 is even, so 12 stays. With 3 of 8, 300 / 8 is 37 with a
// rest of 4, and 37 is odd, so the result is 38.
int progressPercent(qint64 bytes, qint64 size) {
    if (size <= 0)
        return 0;
    const qint64 scaled = bytes * 100;
    qint64 percent = scaled / size;
    const qint64 twiceRest = (scaled % size) * 2;
    if (twiceRest > size || (twiceRest == size && percent % 2 != 0))
        ++percent;
    // More bytes than the size gives over 100 and is held at 100; negative values are held at 0.
    return int(std::clamp<qint64>(percent, 0, 100));
}
