// SPDX-License-Identifier: GPL-3.0-or-later
#include "helptexts.h"

#include <array>

namespace {

// `correct` is an index into `answers`, from 0 to 2; formatExampleLines turns it into the letter
// on the "ANS:" line.
struct ExampleQuestion {
    const char* question;
    std::array<const char*, 3> answers;
    int correct;
};

// Each question has exactly three answers, matching the three answer placeholder lines of the
// template. For example, the second question's key 2 gives its third answer.
const std::array<ExampleQuestion, 3> exampleQuestions{{
    {"In ce an a avut loc Marea Unire de la Alba Iulia?", {"1918", "1859", "1877"}, 0},
    {"Cine a fost primul domnitor al Principatelor Unite?",
     {"Stefan cel Mare", "Mihai Viteazul", "Alexandru Ioan Cuza"},
     2},
    {"Ce domnitor a unit pentru prima data cele trei tari romane, in anul 1600?",
     {"Vlad Tepes", "Mihai Viteazul", "Constantin Brancoveanu"},
     1},
}};

// One question block: the numbered question line, three answer lines, a blank line, the key line
// and a closing blank line. The closing blank line is the separator that the notes require even
// after the last question.
QStringList templateBlock() {
    return {QStringLiteral("Y. XXXXXXXXXXXX"),
            QStringLiteral("y. XXXXXXXXXXXX"),
            QStringLiteral("y. XXXXXXXXXXXX"),
            QStringLiteral("y. XXXXXXXXXXXX"),
            QString(),
            QStringLiteral("ANS: y"),
            QString()};
}

} // namespace

// The version macro must expand to a string literal, because the compiler joins it to the text at
// compile time.
QString productTitle() {
    return QStringLiteral("Quizora " QUIZORA_VERSION);
}

// Two blocks of seven lines each give 14 lines, showing how one question follows another.
QStringList formatTemplateLines() {
    return templateBlock() + templateBlock();
}

QStringList formatNotesLines() {
    return {
        QStringLiteral("X - orice caracter"),
        QStringLiteral("Y - numarul intrebarii"),
        QStringLiteral("y - A, B, C / a, b, c."),
        QString(),
        QStringLiteral("Restrictii:"),
        QStringLiteral("- toate intrebarile dintr-un fisier trebuie sa aiba acelasi numar de"),
        QStringLiteral("raspunsuri (ex: 2, 3, 4)"),
        QStringLiteral("- un singur raspuns pe intrebare este corect."),
        QString(),
        QStringLiteral("Nota:"),
        QStringLiteral("- Nu uita ca, chiar si dupa ultima intrebare, sa lasi un rand liber (asa "
                       "cum este exemplificat mai sus)."),
    };
}

// Each question yields 1 + 3 + 3 = 7 lines in the template's shape, so the result has 21 lines.
// letter(i) is the first letter shifted by i: with lower-case labels and key 2 it gives 'c'.
QStringList formatExampleLines(bool lowerCaseLabels) {
    const char16_t firstLetter = lowerCaseLabels ? u'a' : u'A';
    const auto letter = [firstLetter](int index) { return QChar(char16_t(firstLetter + index)); };
    QStringList lines;
    int number = 0;
    for (const ExampleQuestion& q : exampleQuestions) {
        // `++number` numbers the questions from 1. The texts go through QLatin1String, so they
        // must stay within Latin-1.
        lines << QStringLiteral("%1. %2").arg(QString::number(++number), QLatin1String(q.question));
        for (int i = 0; i < int(q.answers.size()); ++i)
            lines << QStringLiteral("%1. %2").arg(letter(i), QLatin1String(q.answers[i]));
        // The blank line, key line and blank line are the same shape as the template's block.
        lines << QString() << QStringLiteral("ANS: ") + letter(q.correct) << QString();
    }
    return lines;
}

// The year is padded to at least four digits with '0': 987 becomes "0987", while a five-digit year
// is left as it is.
QString rightsNotice(int currentYear) {
    return QStringLiteral("Copyright (C) 2009-%1 Corvant.\nToate drepturile rezervate.")
        .arg(currentYear, 4, 10, QLatin1Char('0'));
}

QString legalWarning() {
    return QStringLiteral("Atentie: acest program este protejat de legea dreptului de autor. "
                          "Reproducerea sau distribuirea neautorizata a acestui program, sau a "
                          "oricarei parti a lui, se pedepseste conform legii.");
}

QString companyWebSite() {
    return QStringLiteral("https://www.corvant.ro/");
}

QString productWebSite() {
    return QStringLiteral("https://www.corvant.ro/quizora/");
}
