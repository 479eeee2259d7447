// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr int kNameLength = 80;

// What one <question> element holds, as far as the conversion needs it.
struct Question {
    int line = 0;
    QString type;
    QString text;
    bool single = true;
    QStringList answers;
    QList<double> fractions;
};

// The text of the <text> child of the current element; skips the rest.
QString childText(QXmlStreamReader& xml, ParsedBank& bank) {
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"text") {
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else {
            if (xml.name() == u"file")
                bank.drop(QStringLiteral("fisierele atasate (imagini)"));
            xml.skipCurrentElement();
        }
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
            xml.skipCurrentElement();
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
        bank.addQuestion(q.text, q.answers, correct);
}

QString questionName(const QString& text, int number) {
    const QString plain = plainText(text);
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

Choices xmlChoices(const rec_intrebare& question) {
    Choices q = choicesOf(question);
    q.text = xmlText(q.text);
    for (QString& answer : q.answers)
        answer = xmlText(answer);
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

ParsedBank readMoodleXml(QByteArrayView bytes) {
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
    return bank;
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
