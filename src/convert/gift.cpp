// SPDX-License-Identifier: GPL-3.0-or-later
#include "gift.h"

#include "text.h"

#include <QRegularExpression>

namespace {

constexpr QStringView kEscaped = u"~=#{}:";

bool isEscape(QStringView text, qsizetype i) {
    return text[i] == u'\\' && i + 1 < text.size() &&
           (kEscaped.contains(text[i + 1]) || text[i + 1] == u'n');
}

// Where `what` first stands unescaped at or after `from`, or -1.
qsizetype findUnescaped(QStringView text, QStringView what, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (isEscape(text, i))
            ++i;
        else if (text.sliced(i).startsWith(what))
            return i;
    }
    return -1;
}

QString unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i)) {
            ++i;
            out += text[i] == u'n' ? QChar(u'\n') : text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // GIFT reads a backslash before "n" as a line break and has no escape
        // for the backslash itself; the texts are HTML, so an entity shows it.
        if (text[i] == u'\\' && text.sliced(i + 1).startsWith(u'n')) {
            out += QStringLiteral("&\\#92;");
            continue;
        }
        if (kEscaped.contains(text[i]))
            out += u'\\';
        out += text[i];
    }
    return out;
}

// "[html]", "[plain]", ... may open a question text or an answer to name
// the format it is written in.
const QRegularExpression& formatMarker() {
    static const QRegularExpression marker(
        QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"));
    return marker;
}

// The text after its format marker, if it has one; the program shows every
// text as HTML anyway.
QStringView withoutFormatMarker(QStringView text) {
    const QRegularExpressionMatch m = formatMarker().match(text);
    return m.hasMatch() ? text.sliced(m.capturedLength()) : text;
}

// An answer starting with "%" would be read as a weight "%n%", one starting
// with a format marker would lose it: a marker of its own keeps it.
QString escapedAnswer(const QString& answer) {
    const QString text = escaped(answer);
    if (text.startsWith(u'%'))
        return QStringLiteral("&\\#37;") + text.sliced(1);
    return formatMarker().match(text).hasMatch() ? QStringLiteral("[html]") + text : text;
}

// A question's lines joined, and the file line of its first one.
struct Block {
    int line = 0;
    QString text;

    int lineAt(qsizetype offset) const {
        return line + int(QStringView(text).first(offset).count(u'\n'));
    }
};

QList<Block> blocks(QByteArrayView bytes) {
    QList<Block> found;
    Block current;
    const QStringList lines = textLines(bytes);
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        const QString line = i < lines.size() ? Trim(lines[i]) : QString();
        if (line.startsWith(QStringLiteral("//"))) {
            // Kept as an empty line so that offsets still give file lines.
            if (current.line != 0)
                current.text += u'\n';
            continue;
        }
        if (!line.isEmpty()) {
            if (current.line == 0)
                current.line = int(i + 1);
            else
                current.text += u'\n';
            current.text += lines[i];
        } else if (current.line != 0) {
            found.append(current);
            current = Block{};
        }
    }
    return found;
}

struct Answer {
    bool right = false; ///< marked "="
    double weight = 0;  ///< percent of the points
    QString text;
};

// Where the next unescaped answer marker ("=" or "~") stands at or after `from`, or -1.
qsizetype nextMarker(QStringView inner, qsizetype from) {
    for (qsizetype i = from; i < inner.size(); ++i) {
        if (isEscape(inner, i))
            ++i;
        else if (inner[i] == u'=' || inner[i] == u'~')
            return i;
    }
    return -1;
}

// "=a ~%50%b#good ~c" into its answers; records feedback as dropped.
QList<Answer> splitAnswers(QStringView inner, ParsedBank& bank) {
    static const QRegularExpression weight(QStringLiteral("^%(-?[0-9.]+)%"));
    QList<Answer> answers;
    for (qsizetype at = nextMarker(inner, 0); at >= 0;) {
        const qsizetype next = nextMarker(inner, at + 1);
        QStringView body =
            trimmedView(inner.sliced(at + 1, (next < 0 ? inner.size() : next) - at - 1));
        Answer answer{inner[at] == u'=', inner[at] == u'=' ? 100.0 : 0.0, {}};
        if (const QRegularExpressionMatch m = weight.match(body); m.hasMatch()) {
            answer.weight = m.captured(1).toDouble();
            body = body.sliced(m.capturedLength());
        }
        if (const qsizetype feedback = findUnescaped(body, u"#"); feedback >= 0) {
            if (!Trim(body.sliced(feedback + 1)).isEmpty())
                bank.drop(QStringLiteral("comentariile (feedback)"));
            body = body.first(feedback);
        }
        answer.text = unescaped(trimmedView(withoutFormatMarker(trimmedView(body))));
        answers.append(answer);
        at = next;
    }
    return answers;
}

// The multiple-choice answers, kept when exactly one is right.
void addChoices(ParsedBank& bank, const Block& block, const QString& text, QStringView inner) {
    const QList<Answer> answers = splitAnswers(inner, bank);
    QStringList texts;
    int right = 0;
    int correct = -1;
    bool marked = false;
    for (const Answer& answer : answers) {
        marked = marked || answer.right;
        if (answer.weight >= 100) {
            ++right;
            correct = int(texts.size());
        } else if (answer.weight > 0) {
            bank.drop(QStringLiteral("punctajele partiale"));
        }
        texts.append(answer.text);
    }
    // Without any "=", Moodle takes the question as one with several right answers.
    if (!marked || right != 1)
        bank.skip(block.line, QStringLiteral("mai multe raspunsuri corecte"));
    else
        bank.addQuestion(text, texts, correct);
}

QString kindOfAnswers(QStringView inner) {
    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (inner.isEmpty())
        return QStringLiteral("eseu");
    if (inner.startsWith(u'#'))
        return QStringLiteral("numeric");
    if (trueFalse.match(inner).hasMatch())
        return QStringLiteral("adevarat/fals");
    if (findUnescaped(inner, u"=") < 0)
        return QStringLiteral("necunoscut");
    if (findUnescaped(inner, u"->") >= 0)
        return QStringLiteral("asociere");
    return QStringLiteral("raspuns scurt");
}

void readBlock(ParsedBank& bank, const Block& block) {
    QStringView rest = trimmedView(block.text);
    if (rest.startsWith(QStringLiteral("$CATEGORY:")))
        return;
    if (rest.startsWith(u"::")) {
        const qsizetype end = findUnescaped(rest, u"::", 2);
        if (end < 0) {
            bank.fail(block.line, QStringLiteral("titlul inceput cu :: nu este inchis"));
            return;
        }
        rest = rest.sliced(end + 2);
    }
    rest = withoutFormatMarker(rest);
    const qsizetype open = findUnescaped(rest, u"{");
    if (open < 0) {
        bank.skip(block.line, QStringLiteral("descriere"));
        return;
    }
    const qsizetype close = findUnescaped(rest, u"}", open + 1);
    if (close < 0) {
        bank.fail(block.lineAt(rest.data() - block.text.constData() + open),
                  QStringLiteral("acolada { deschisa aici nu este inchisa"));
        return;
    }
    QStringView inner = rest.sliced(open + 1, close - open - 1);
    if (const qsizetype general = findUnescaped(inner, u"####"); general >= 0) {
        if (!Trim(inner.sliced(general + 4)).isEmpty())
            bank.drop(QStringLiteral("comentariile (feedback)"));
        inner = inner.first(general);
    }
    inner = trimmedView(inner);
    const QStringView after = rest.sliced(close + 1);
    QString text = unescaped(rest.first(open));
    if (!Trim(after).isEmpty())
        text += QStringLiteral("_____") + unescaped(after);
    // "{#" opens numeric answers whatever follows, "~" too ("{#3:2 ~#wrong}").
    if (!inner.startsWith(u'#') && findUnescaped(inner, u"~") >= 0)
        addChoices(bank, block, text, inner);
    else
        bank.skip(block.line, kindOfAnswers(inner));
}

} // namespace

Result<ParsedBank> readGift(QByteArrayView bytes) {
    ParsedBank bank;
    for (const Block& block : blocks(bytes)) {
        readBlock(bank, block);
        if (bank.failed())
            break;
    }
    return std::move(bank).result();
}

QByteArray writeGift(const rec_grila& set) {
    QString text;
    for (const rec_intrebare& question : set.questions) {
        const Choices q = choicesOf(question);
        text += QStringLiteral("[html]") + escaped(q.text);
        // A backslash right before the brace would escape it.
        text += q.text.endsWith(u'\\') ? QStringLiteral(" {\n") : QStringLiteral("{\n");
        for (qsizetype j = 0; j < q.answers.size(); ++j)
            text += (j == q.correct ? QStringLiteral("\t=") : QStringLiteral("\t~")) +
                    escapedAnswer(q.answers[j]) + u'\n';
        text += QStringLiteral("}\n\n");
    }
    return text.toUtf8();
}
