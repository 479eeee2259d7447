// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include "text.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace {

constexpr int kNameLength = 80;

// How a text names a file carried in the export.
constexpr QLatin1StringView kPluginFile{"@@PLUGINFILE@@"};

// What one <question> element holds, as far as the conversion needs it.
struct Question {
    int line = 0;
    QString type;
    QString text;
    bool single = true;
    QStringList answers;
    QList<double> fractions;
};

// Skips the current element, noting an attached file that stays behind.
void skipElement(QXmlStreamReader& xml, ParsedBank& bank) {
    if (xml.name() == u"file")
        bank.drop(QStringLiteral("fisierele atasate (imagini)"));
    xml.skipCurrentElement();
}

// The text of the <text> child of the current element; skips the rest.
QString childText(QXmlStreamReader& xml, ParsedBank& bank) {
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"text")
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            skipElement(xml, bank);
    }
    return text;
}

void readAnswer(QXmlStreamReader& xml, ParsedBank& bank, Question& q) {
    q.fractions.append(xml.attributes().value(QLatin1StringView("fraction")).toDouble());
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"text") {
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"feedback") {
            if (!childText(xml, bank).trimmed().isEmpty())
                bank.drop(QStringLiteral("comentariile (feedback)"));
        } else {
            skipElement(xml, bank);
        }
    }
    q.answers.append(text);
}

Question readQuestion(QXmlStreamReader& xml, ParsedBank& bank) {
    Question q;
    q.line = int(xml.lineNumber());
    q.type = xml.attributes().value(QLatin1StringView("type")).toString();
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"questiontext") {
            q.text = childText(xml, bank);
        } else if (name == u"answer") {
            readAnswer(xml, bank, q);
        } else if (name == u"single") {
            const QString single = xml.readElementText().trimmed();
            q.single = single == u"true" || single == u"1";
        } else if (name.endsWith(u"feedback")) {
            if (!childText(xml, bank).trimmed().isEmpty())
                bank.drop(QStringLiteral("comentariile (feedback)"));
        } else {
            xml.skipCurrentElement();
        }
    }
    return q;
}

QString kindOf(const QString& type) {
    static const QHash<QString, QString> kinds{
        {QStringLiteral("truefalse"), QStringLiteral("adevarat/fals")},
        {QStringLiteral("matching"), QStringLiteral("asociere")},
        {QStringLiteral("shortanswer"), QStringLiteral("raspuns scurt")},
        {QStringLiteral("essay"), QStringLiteral("eseu")},
        {QStringLiteral("numerical"), QStringLiteral("numeric")},
        {QStringLiteral("description"), QStringLiteral("descriere")},
    };
    return kinds.value(type, QStringLiteral("tipul %1").arg(type));
}

// The value of attribute `name` in `tag`, or nothing.
std::optional<QString> attributeValue(const QString& tag, QStringView name) {
    static const QRegularExpression attribute(
        QStringLiteral(R"re(\s([\w:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    for (QRegularExpressionMatchIterator it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedView(1).compare(name, Qt::CaseInsensitive) == 0)
            return m.captured(2) + m.captured(3) + m.captured(4);
    }
    return std::nullopt;
}

// "@@PLUGINFILE@@/harta%20veche.png?time=1" -> "harta veche.png".
QString referredFile(const QString& reference) {
    QStringView name =
        QStringView(reference).sliced(reference.indexOf(kPluginFile) + kPluginFile.size());
    if (const qsizetype query = name.indexOf(u'?'); query >= 0)
        name = name.first(query);
    while (name.startsWith(u'/'))
        name = name.sliced(1);
    return QUrl::fromPercentEncoding(name.toUtf8());
}

// What stands in for an element that refers to a file left behind: markup,
// and the plain text the user is told of.
struct Shown {
    QString html;
    QString text;
};

// Replaces each element that `element` matches (the whole start tag in its
// first group) whose attribute `reference` names a file of the export by
// what `shown` gives for it, and lists it.
template <typename ShownFn>
QString replaceFileElements(const QString& html, const QRegularExpression& element,
                            QStringView reference, int line, ParsedBank& bank, ShownFn shown) {
    QString text;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = element.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::optional<QString> target = attributeValue(m.captured(1), reference);
        if (!target || !target->contains(kPluginFile))
            continue;
        const Shown replacement = shown(m);
        text += QStringView(html).sliced(copied, m.capturedStart() - copied);
        text += replacement.html;
        copied = m.capturedEnd();
        bank.replaceFile(line, referredFile(*target), replacement.text);
    }
    text += QStringView(html).sliced(copied);
    return text;
}

// The files themselves stay behind, so a reference to one would show a
// broken image or link: an image gives way to its description, a link to
// its text.
QString withoutMissingFiles(const QString& html, int line, ParsedBank& bank) {
    if (!html.contains(kPluginFile))
        return html;
    static const QRegularExpression image(
        QStringLiteral(R"re((<img\b(?:[^>"']|"[^"]*"|'[^']*')*>))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(
        QStringLiteral(R"re((<a\b(?:[^>"']|"[^"]*"|'[^']*')*>)(.*?)</a\s*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString imagesShown =
        replaceFileElements(html, image, u"src", line, bank, [](const QRegularExpressionMatch& m) {
            const QString alt = Trim(attributeValue(m.captured(1), u"alt").value_or(QString()));
            if (alt.isEmpty())
                return Shown{QStringLiteral("[imagine]"), QStringLiteral("[imagine]")};
            // A description is text: it must not become markup of the page.
            QString escaped = alt;
            escaped.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
            return Shown{escaped, alt};
        });
    return replaceFileElements(imagesShown, link, u"href", line, bank,
                               [](const QRegularExpressionMatch& m) {
                                   return Shown{m.captured(2), plainText(m.captured(2))};
                               });
}

// The text inside the one paragraph that holds the whole of `html`, or nothing.
std::optional<QString> enclosedParagraph(const QString& html) {
    static const QRegularExpression paragraphTag(QStringLiteral(R"re(<(/?)p(?:\s[^>]*)?>)re"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString text = Trim(html);
    qsizetype inside = -1;
    int depth = 0;
    for (QRegularExpressionMatchIterator it = paragraphTag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool opens = m.capturedLength(1) == 0;
        if (inside < 0) {
            if (m.capturedStart() != 0 || !opens)
                return std::nullopt;
            inside = m.capturedEnd();
        }
        depth += opens ? 1 : -1;
        if (depth == 0) {
            if (m.capturedEnd() != text.size())
                return std::nullopt;
            return text.sliced(inside, m.capturedStart() - inside);
        }
    }
    return std::nullopt;
}

// A text as the program is to show it. Moodle's editor puts every text in a
// paragraph of its own, which on a question page would push each answer
// below its letter: that one paragraph goes.
QString shownText(const QString& html, int line, ParsedBank& bank) {
    const QString text = withoutMissingFiles(html, line, bank);
    return enclosedParagraph(text).value_or(text);
}

void addShownQuestion(ParsedBank& bank, const Question& q, int correct) {
    const QString text = shownText(q.text, q.line, bank);
    QStringList answers;
    for (const QString& answer : q.answers)
        answers.append(shownText(answer, q.line, bank));
    bank.addQuestion(text, answers, correct);
}

void addQuestion(ParsedBank& bank, const Question& q) {
    if (q.type == u"category")
        return;
    if (q.type != u"multichoice") {
        bank.skip(q.line, kindOf(q.type));
        return;
    }
    int right = 0;
    int correct = -1;
    for (qsizetype i = 0; i < q.fractions.size(); ++i) {
        if (q.fractions[i] >= 100) {
            ++right;
            correct = int(i);
        } else if (q.fractions[i] > 0) {
            bank.drop(QStringLiteral("punctajele partiale"));
        }
    }
    if (!q.single || right > 1)
        bank.skip(q.line, QStringLiteral("mai multe raspunsuri corecte"));
    else if (right == 0)
        bank.skip(q.line, QStringLiteral("fara raspuns corect"));
    else
        addShownQuestion(bank, q, correct);
}

QString questionName(const QString& text, int number) {
    QString plain = plainText(text);
    if (plain.isEmpty())
        return QStringLiteral("Intrebarea %1").arg(number);
    if (plain.size() <= kNameLength)
        return plain;
    // Half a character would garble the rest of the file.
    return plain.first(plain[kNameLength - 1].isHighSurrogate() ? kNameLength - 1 : kNameLength);
}

void writeText(QXmlStreamWriter& xml, const QString& element, const QString& text,
               bool html = true) {
    xml.writeStartElement(element);
    if (html)
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
    xml.writeStartElement(QStringLiteral("text"));
    if (!text.isEmpty())
        xml.writeCDATA(text);
    xml.writeEndElement();
    xml.writeEndElement();
}

// XML has no way to write U+FFFE and U+FFFF, not even as character
// references: the file would not load. The replacement character stands in.
QString xmlText(QString text) {
    for (QChar& c : text) {
        if (c.unicode() >= 0xFFFE)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// A text written so that the reader gives it back as it is: a text that is
// one paragraph gets another around it, and what reads as a file reference
// is broken up ("&#64;" shows "@"); the files are not written.
QString xmlHtml(const QString& text) {
    QString html = xmlText(text);
    while (html.contains(kPluginFile))
        html.replace(kPluginFile, QStringLiteral("&#64;@PLUGINFILE@@"));
    if (enclosedParagraph(html))
        html = QStringLiteral("<p>") + html + QStringLiteral("</p>");
    return html;
}

Choices xmlChoices(const rec_intrebare& question) {
    Choices q = choicesOf(question);
    q.text = xmlHtml(q.text);
    for (QString& answer : q.answers)
        answer = xmlHtml(answer);
    return q;
}

void writeQuestion(QXmlStreamWriter& xml, const rec_intrebare& question, int number) {
    const Choices q = xmlChoices(question);
    xml.writeStartElement(QStringLiteral("question"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
    xml.writeStartElement(QStringLiteral("name"));
    xml.writeTextElement(QStringLiteral("text"), questionName(q.text, number));
    xml.writeEndElement();
    writeText(xml, QStringLiteral("questiontext"), q.text);
    writeText(xml, QStringLiteral("generalfeedback"), {});
    xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1.0000000"));
    xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0.3333333"));
    xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
    for (qsizetype j = 0; j < q.answers.size(); ++j) {
        xml.writeStartElement(QStringLiteral("answer"));
        xml.writeAttribute(QStringLiteral("fraction"),
                           j == q.correct ? QStringLiteral("100") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        xml.writeStartElement(QStringLiteral("text"));
        xml.writeCDATA(q.answers[j]);
        xml.writeEndElement();
        writeText(xml, QStringLiteral("feedback"), {});
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

Result<ParsedBank> readMoodleXml(QByteArrayView bytes) {
    ParsedBank bank;
    QXmlStreamReader xml(bytes.toByteArray());
    if (xml.readNextStartElement() && xml.name() != u"quiz")
        xml.raiseError(QStringLiteral("elementul radacina trebuie sa fie <quiz>"));
    while (!xml.hasError() && xml.readNextStartElement()) {
        if (xml.name() == u"question") {
            const Question q = readQuestion(xml, bank);
            if (!xml.hasError())
                addQuestion(bank, q);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        bank.fail(int(xml.lineNumber()),
                  QStringLiteral("fisier XML gresit (%1)").arg(xml.errorString()));
    }
    return std::move(bank).result();
}

QByteArray writeMoodleXml(const rec_grila& set) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    for (qsizetype i = 0; i < set.questions.size(); ++i)
        writeQuestion(xml, set.questions[i], int(i + 1));
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
