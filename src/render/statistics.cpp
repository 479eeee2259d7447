// SPDX-License-Identifier: GPL-3.0-or-later
#include "statistics.h"

#include "text.h"

#include <QLatin1StringView>
#include <QList>
#include <QLocale>
#include <QStringList>

namespace {

// Lengths at or above this never count as the shortest answer.
constexpr qsizetype noShortest = 10000;

int slotCount(const rec_grila& set, const rec_intrebare& q) {
    return int(qMin<qsizetype>(set.answer_count, q.answers.size()));
}

// How many questions have each letter as their correct answer. A correct
// index outside the slots (the reader does not check it) counts for no letter.
QList<qint64> letterCounts(const rec_grila& set) {
    QList<qint64> counts(qMax(set.answer_count, 0), 0);
    for (const rec_intrebare& q : set.questions) {
        if (q.correct >= 0 && q.correct < counts.size())
            ++counts[q.correct];
    }
    return counts;
}

struct Extremes {
    int longest = -1;
    int shortest = -1;
};

// The first longest and the first shortest slot; blank slots are skipped when
// `skipBlank`, as the page does, and counted, as the statistical guess does.
Extremes firstExtremes(const rec_grila& set, const rec_intrebare& q, bool skipBlank) {
    Extremes found;
    qsizetype longest = 0;
    qsizetype shortest = noShortest;
    for (int slot = 0; slot < slotCount(set, q); ++slot) {
        const QString& answer = q.answers.at(slot);
        if (skipBlank && isBlankAnswer(answer))
            continue;
        if (answer.size() > longest) {
            longest = answer.size();
            found.longest = slot;
        }
        if (answer.size() < shortest) {
            shortest = answer.size();
            found.shortest = slot;
        }
    }
    return found;
}

struct LengthCounts {
    qint64 longest = 0;
    qint64 shortest = 0;
};

LengthCounts correctByLength(const rec_grila& set, bool skipBlank) {
    LengthCounts counts;
    for (const rec_intrebare& q : set.questions) {
        const Extremes extremes = firstExtremes(set, q, skipBlank);
        if (q.correct == extremes.longest)
            ++counts.longest;
        if (q.correct == extremes.shortest)
            ++counts.shortest;
    }
    return counts;
}

// c / n as a percentage with two decimals. Digits and sign stay ASCII; only
// the decimal separator follows the user's locale. Counted in hundredths of a
// percent with integers: a double cannot hold most exact halves (3 of 4000 is
// 0.075%, stored just below it), and an exact half rounds away from zero.
QString percentText(qint64 count, qint64 n) {
    qint64 hundredths = 0;
    if (n > 0) {
        const qint64 magnitude = (count < 0 ? -count : count) * 10000;
        hundredths = magnitude / n + (2 * (magnitude % n) >= n ? 1 : 0);
        if (count < 0)
            hundredths = -hundredths;
    }
    const QString sign = hundredths < 0 ? QStringLiteral("-") : QString();
    const qint64 absolute = hundredths < 0 ? -hundredths : hundredths;
    return sign + QString::number(absolute / 100) + QLocale::system().decimalPoint() +
           QStringLiteral("%1").arg(absolute % 100, 2, 10, QLatin1Char('0')) + u'%';
}

QString timesRow(const QString& label, qint64 count, qint64 n) {
    return "<tr><td>" + label + "</td><td>" + percentText(count, n) + " (de " +
           QString::number(count) + " ori)</td></tr>";
}

// maxPoints x hits / n, rounded to the nearest integer with halves going to the
// even neighbour. Done in integers so a half is recognised exactly and no
// intermediate product overflows for any 32-bit settings.
qint64 roundedPoints(qint64 maxPoints, qint64 hits, qint64 n) {
    if (n <= 0)
        return 0;
    const bool negative = maxPoints < 0;
    const qint64 magnitude = negative ? -maxPoints : maxPoints;
    const qint64 whole = magnitude / n;
    const qint64 part = (magnitude % n) * hits;
    qint64 points = whole * hits + part / n;
    const qint64 remainder = part % n;
    if (2 * remainder > n || (2 * remainder == n && points % 2 == 1))
        ++points;
    return negative ? -points : points;
}

qint64 guessHits(const rec_grila& set) {
    const qint64 n = set.questions.size();
    const QList<qint64> letters = letterCounts(set);
    const LengthCounts lengths = correctByLength(set, false);
    // Category shares in the order of lengthCategory: shortest, middle, longest.
    const qint64 categoryCount[3] = {lengths.shortest, n - lengths.longest - lengths.shortest,
                                     lengths.longest};
    qint64 hits = 0;
    for (int question = 0; question < n; ++question) {
        const rec_intrebare& q = set.questions.at(question);
        // Scores are the products of two shares of n, compared as integers
        // (scaled by n squared) so that equal scores are exactly equal.
        qint64 best = -n * n;
        int guess = -1;
        for (int slot = 0; slot < slotCount(set, q) && slot < letters.size(); ++slot) {
            const qint64 score =
                letters.at(slot) * categoryCount[lengthCategory(set, question, slot)];
            if (score > best) {
                best = score;
                guess = slot;
            }
        }
        if (guess == q.correct)
            ++hits;
    }
    return hits;
}

QString exclusiveWordsTable(const rec_grila& set) {
    qsizetype questionsWithWords = 0;
    for (const rec_intrebare& q : set.questions) {
        if (q.exclusive_word_count > 0)
            ++questionsWithWords;
    }
    QString list = set.all_exclusive_words.join(QLatin1StringView(", "));
    if (!set.all_exclusive_words.isEmpty())
        list += u'.';
    return "<table><tr><td valign=top width=100>Au fost identificate:</td><td valign=top><b>" +
           QString::number(set.all_exclusive_words.size()) +
           "</b> cuvinte ca facand parte exclusiv din raspunsurile corecte (in cadrul a " +
           QString::number(questionsWithWords) + " intrebari): <br>" + list + "</td></tr></table>";
}

} // namespace

QString statisticsPage(const rec_grila& set, bool withWords, int examQuestions, int answerPoints) {
    const qint64 n = set.questions.size();
    const QList<qint64> letters = letterCounts(set);
    const LengthCounts lengths = correctByLength(set, true);
    const qint64 middle = n - lengths.longest - lengths.shortest;

    QString page = QStringLiteral("<html><head><style type=\"text/css\">"
                                  "body,table{font-family: Tahoma, Arial; font-size: 11px;}"
                                  "</style></head><body>");
    page += "<table><tr><td>" + QString::number(n) + " intrebari, " +
            QString::number(set.answer_count) + " variante de raspuns</td></tr></table>";

    page += QLatin1StringView("<table>");
    for (int j = 0; j < letters.size(); ++j) {
        page += "<tr><td width=80>Raspuns " + QString(QChar(65 + j)) + ":</td><td>" +
                percentText(letters.at(j), n) + " (de " + QString::number(letters.at(j)) +
                " ori)</td></tr>";
    }
    page += QLatin1StringView("</table>");

    page += "<table>" + timesRow("Raspunsul cel mai lung este corect:", lengths.longest, n) +
            timesRow("Raspunsul cel mai scurt este corect:", lengths.shortest, n) +
            timesRow("Raspunsurile medii ca lungime sunt corecte:", middle, n) + "</table>";

    page += "<table><tr><td>Rezultatul statistic:</td><td>" +
            statisticalResult(set, examQuestions, answerPoints) + "</td></tr></table>";
    if (withWords)
        page += exclusiveWordsTable(set);
    return page + QLatin1StringView("</body></html>");
}

QString statisticalResult(const rec_grila& set, int examQuestions, int answerPoints) {
    const qint64 maxPoints = qint64(examQuestions) * answerPoints;
    const qint64 points = roundedPoints(maxPoints, guessHits(set), set.questions.size());
    return "<b>" + QString::number(points) + "</b>/" + QString::number(maxPoints) +
           " puncte obtinute";
}

int lengthCategory(const rec_grila& set, int question, int answer) {
    const rec_intrebare& q = set.questions.at(question);
    const int slots = slotCount(set, q);
    int shortestSlot = 0;
    qsizetype shortest = noShortest;
    for (int slot = 0; slot < slots; ++slot) {
        if (q.answers.at(slot).size() <= shortest) {
            shortest = q.answers.at(slot).size();
            shortestSlot = slot;
        }
    }
    if (answer == shortestSlot)
        return 0;
    int longestSlot = 0;
    qsizetype longest = -1;
    for (int slot = 0; slot < slots; ++slot) {
        if (q.answers.at(slot).size() >= longest) {
            longest = q.answers.at(slot).size();
            longestSlot = slot;
        }
    }
    return answer == longestSlot ? 2 : 1;
}
