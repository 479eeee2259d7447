// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainpages.h"

#include "pagecommandtable.h"
#include "statistics.h"
#include "wireprotocol.h"

// Returns the title view's start page as fixed HTML lines. The only part that changes is the
// program version, which goes into the welcome row through %1 as a Latin-1 string. The caller
// joins the lines with joinPageLines before writing them to the view.
QStringList startPageLines() {
    return {
        QStringLiteral("<html><head><style type=\"text/css\">body,table{font-family: Tahoma, "
                       "Arial; font-size: 11px; margin: 5px 5px 5px 5px; "
                       "background-color:#ddd}</style></head><body>"),
        QStringLiteral("<table>"),
        QStringLiteral("<tr><td><b>Bun venit la invatarea pentru examen cu Quizora %1 "
                       "!</b></td></tr>")
            .arg(QLatin1String(programVersion)),
        QStringLiteral("<tr><td>Acest program te ajuta sa inveti mult mai usor pentru examene si "
                       "sa simulezi examenul ca si cum ai fi in sala de examen."),
        QStringLiteral("Incarcati o grila si apoi selecteaza una dintre activitatile: invatare, "
                       "testare sau simulare examen."),
        QStringLiteral("Pentru recreere, v-am pregatit si un joc de Tetris.</td></tr>"),
        QStringLiteral("<tr><td>Succes!</td></tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("</body></html>"),
    };
}

// Builds the page in this order: the head with its styles, a status row with the link back to the
// archive, the escaped set name, the statistics block, one row of three activity buttons and one
// row of three option links. The second row is padded with two empty cells, so it has five cells
// while the button row has three.
QStringList loadedSetPageLines(const rec_grila& set, int examQuestions, int answerPoints,
                               const QString& commandToken) {
    // Produces one `attribute="marker"` pair from pageCommandAttribute and the marker for
    // `command` under this page's token. Controls carry this pair instead of a handler. The lambda
    // holds `commandToken` by reference, which is safe here because it is used only while this
    // function runs.
    const auto marker = [&commandToken](PageCommand command) {
        return QStringLiteral("%1=\"%2\"")
            .arg(QLatin1String(pageCommandAttribute), pageCommandMarker(commandToken, command));
    };
    QStringList lines{
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("body,table{font-family: Tahoma, Arial; font-size: 11px;}"),
        QStringLiteral("input     {font-family: Tahoma, Arial; font-size: 12px; font-weight:bold; "
                       "color:maroon; width:140px; height:25px}"),
        QStringLiteral("a         {font-family: Tahoma, Arial; font-size: 11px;}"),
        QStringLiteral("a:link    {color: #0000ff;}"),
        QStringLiteral("a:visited {color: #0000ff;}"),
        QStringLiteral("a:active  {color: #0000ff;}"),
        QStringLiteral("a:hover   {color: #880088;}"),
        QStringLiteral(".atentie  {font-family: Tahoma, Arial; font-size: 11px; color: maroon; "
                       "font-weight: bold}"),
        QStringLiteral(".incarcat {font-family: Tahoma, Arial; font-size: 11px; color: green; "
                       "font-weight: normal}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table width=100%>"),
        QStringLiteral("<tr><td><span class=\"incarcat\">Setul grila a fost incarcat fara "
                       "erori.</span></td><td align=\"right\"><a href=\"#\" %1><b>Intoarcere la "
                       "baza de date de grile rezolvate</b></a></td></tr>")
            .arg(marker(PageCommand::Online)),
        QStringLiteral("</table>"),
        QStringLiteral("<hr><span style=\"font-size:14px\"><b>") + set.name.toHtmlEscaped() +
            QStringLiteral("</b></span>"),
        statisticsPage(set, false, examQuestions, answerPoints),
        QStringLiteral("<br>"),
        QStringLiteral("<table>"),
        QStringLiteral("<tr>"),
    };
    using C = PageCommand;
    // Each pair is (caption, command). The captions are plain literals wrapped as QLatin1String,
    // so they must stay Latin-1 text.
    for (const auto& [caption, command] :
         {std::pair{"Invata", C::Invatare}, {"Testeaza-te", C::Testare}, {"Examen", C::Examen}}) {
        lines << QStringLiteral("<td><input type=\"button\" value=\"%1\" %2/></td>")
                     .arg(QLatin1String(caption), marker(command));
    }
    // Closes the button row and opens the row of option links.
    lines << QStringLiteral("</tr>") << QStringLiteral("<tr>");
    // These pairs are ordered (command, caption), the reverse of the button loop, and the
    // structured binding follows that order.
    for (const auto& [command, caption] :
         {std::pair{C::OptiuniInvatare, "Schimba optiuni invatare"},
          {C::OptiuniTestare, "Schimba optiuni testare"},
          {C::OptiuniExamen, "Schimba optiuni examen"}}) {
        lines << QStringLiteral("<td align=\"center\"><a href=\"#\" %1>%2</a></td>")
                     .arg(marker(command), QLatin1String(caption));
    }
    // The closing tags run in the reverse order of the opening ones in the initial list.
    lines << QStringLiteral("<td>&nbsp;</td>") << QStringLiteral("<td>&nbsp;</td>")
          << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return lines;
}

// For example, {"<html>", "<body>"} becomes "<html>\r\n<body>". An empty list gives an empty
// string.
QString joinPageLines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

// Only forwards to wire::archiveUrl, which decides the address format.
QString archivePageUrl(const QString& server, const QString& clientId) {
    return wire::archiveUrl(server, clientId);
}

// Only forwards to wire::newsUrl.
QString newsPageUrl(const QString& server, const QString& clientId) {
    return wire::newsUrl(server, clientId);
}
