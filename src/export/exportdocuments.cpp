// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportdocuments.h"

namespace {

QStringList answerLines(const rec_grila& set, const rec_intrebare& q, ExportKind kind,
                        ExportForm form) {
    QStringList lines;
    // Only the set's answer count of slots is shown. A question storing more answers loses the
    // extras, and one storing fewer shows fewer.
    const qsizetype slots = qMin<qsizetype>(set.answer_count, q.answers.size());
    for (qsizetype slot = 0; slot < slots; ++slot) {
        const QString& answer = q.answers.at(slot);
        // Testing marks all answers alike, with a tag that depends on the form; learning sets the
        // correct slot apart and grays the rest.
        if (kind == ExportKind::Testing)
            lines << (form == ExportForm::File ? "<x>" + answer + "</x><br>"
                                               : "<bx>" + answer + "</bx><br>");
        else if (slot == q.correct)
            lines << "<bx>" + answer + "</bx><br>";
        else
            lines << "<font color=gray size=-1>" + answer + "</font><br>";
    }
    return lines;
}

QStringList closingLines(const rec_intrebare& q, ExportKind kind) {
    if (kind == ExportKind::Learning)
        return {QStringLiteral("<br>")};
    // The letter is 65 plus the correct index: 0 gives "A", 2 gives "C".
    return {QStringLiteral("<br>"), "Raspuns: <b>" + QString(QChar(65 + q.correct)) + "</b><br>",
            QStringLiteral("<br>")};
}

} // namespace

QStringList exportDocument(const rec_grila& set, ExportKind kind, ExportForm form) {
    QStringList lines{QStringLiteral("<html>")};
    // Only the window form gets a head with the set's name as title.
    if (form == ExportForm::Window)
        lines << "<head><title>" + set.name + "</title></head>";
    lines << QStringLiteral("<body>");
    // Each question gives a bold text line, then its answer lines, then its closing lines.
    for (const rec_intrebare& q : set.questions) {
        lines << "<b>" + q.text + "</b><br>";
        lines << answerLines(set, q, kind, form);
        lines << closingLines(q, kind);
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

QString exportSuffix(ExportKind kind) {
    return kind == ExportKind::Learning ? QStringLiteral(".INVATARE.html")
                                        : QStringLiteral(".TESTARE.html");
}

QString proposedFileName(const QString& name, ExportKind kind) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot counts as an extension only if no "\" or ":" follows it. "Anul 2.1" becomes "Anul 2"
    // plus the suffix, while for "C:\a.b\set" the whole name is kept.
    const bool hasExtension =
        dot >= 0 && name.indexOf(u'\\', dot) < 0 && name.indexOf(u':', dot) < 0;
    return (hasExtension ? name.left(dot) : name) + exportSuffix(kind);
}

QStringList introductionPage(ExportKind kind) {
    const bool learning = kind == ExportKind::Learning;
    // The style, the table and the closing lines are the same for both kinds; only the three text
    // rows depend on the kind.
    return {
        QStringLiteral("<html><head><style type=\"text/css\">body,table{font-family: Tahoma, "
                       "Arial; font-size: 11px; margin: 5px 5px 5px 5px; "
                       "background-color:#ddd}</style></head><body>"),
        QStringLiteral("<table>"),
        learning ? QStringLiteral(
                       "<tr><td><b>Exporta setul de grile in format pentru INVATARE.</b></td></tr>")
                 : QStringLiteral(
                       "<tr><td><b>Exporta setul de grile in format pentru TESTARE.</b></td></tr>"),
        learning ? QStringLiteral("<tr><td>Ti-am pregatit setul grila intr-un optimizat pentru "
                                  "invatarea raspunsurilor in cazurile in care nu ai langa tine "
                                  "un calculator/laptop/mobil.")
                 : QStringLiteral("<tr><td>Daca iti este mai usor sa te testezi pe hartie, "
                                  "foloseste formatul special pregatit de noi pentru testare."),
        learning ? QStringLiteral("<br>Tiparirea setului grila se va face astfel incat sa iti "
                                  "incapa pe cat mai putine pagini si sa iti fie cat mai usor sa "
                                  "inveti raspunsurile pentru ca la examen sa iei Quizora !")
                 : QStringLiteral("<br>Tipareste setul grila, iar apoi alege raspunsul pentru "
                                  "intrebarilor. Pentru confirmarea raspunsului tau, sub "
                                  "raspunsurile disponibile pentru fiecare dintre intrebari, "
                                  "gasesti raspunsul corect."),
        QStringLiteral("</table>"),
        QStringLiteral("</body></html>"),
    };
}
