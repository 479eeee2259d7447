// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages.h"

#include "examresult.h"
#include "setimport.h"
#include "wireprotocol.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Shared by every page through document(), and inserted into the style element without escaping.
const char* const pageStyle = "body,table{font-family: Tahoma, Arial; font-size: 11px;}"
                              "body{margin: 6px; background-color: #fff; color: #222;}"
                              "a{color: #0000ff;} a:hover{color: #880088;}"
                              "th{text-align: left; background-color: #ddd; padding: 2px 6px;}"
                              "td{padding: 2px 6px;} tr.par{background-color: #f3f3f3;}"
                              "h1{font-size: 14px; margin: 0 0 6px 0;} .nota{color: #666;}"
                              ".comenzi{margin: 6px 0;}";

// Only the title is escaped here; callers must escape their own text in body and extraStyle.
// extraStyle comes after pageStyle, so its rules win for the same selectors. The multi-argument
// arg() fills %1 to %4 in one pass, so a "%2" typed inside a title is not replaced again.
QString document(const QString& title, const QString& body, const QString& extraStyle = {}) {
    return QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"ro\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>%2%3</style></head>\r\n<body>\r\n%4</body>"
                          "</html>\r\n")
        .arg(htmlEscape(title), QLatin1String(pageStyle), extraStyle, body);
}

// The link text goes in unescaped, so callers pass fixed literals only. The call takes no
// arguments, and its trailing "return false" keeps the browser from following "#".
QString commandLink(const QString& command, const QString& text) {
    return QStringLiteral("<a href=\"#\" onclick=\"%1\">%2</a>")
        .arg(scriptCallAttribute(wire::commandObject + command, {}), text);
}

// With no results the column shows "-" instead of a meaningless 0.0. Otherwise it shows one
// decimal, so 7.46 becomes "7.5".
QString averageText(const SetSummary& set) {
    if (set.resultCount == 0)
        return QStringLiteral("-");
    return QString::number(set.averageScore, 'f', 1);
}

QString siteNavigation() {
    return QStringLiteral(
        "<p class=\"comenzi\"><a href=\"/\">Acasa</a> | <a href=\"/ajutor\">Intrebari "
        "frecvente</a> | <a href=\"/forum\">Forum</a> | <a href=\"/contact\">Contact</a> | <a "
        "href=\"/recomanda\">Recomanda</a> | <a href=\"/termeni-si-conditii\">Termeni si "
        "conditii</a></p>\r\n");
}

// The title is escaped when shown, while the body is HTML inserted exactly as written.
struct SitePage {
    const char* path;
    const char* title;
    const char* body;
};

// Looked up by exact path; if two entries shared a path, the first one would win.
const SitePage sitePages[] = {
    {"/", "Quizora",
     "<p>Quizora te ajuta sa inveti pentru examenele cu grile: incarci un set grila, inveti "
     "intrebare cu intrebare, te testezi si simulezi examenul ca in sala de examen.</p>"
     "<p>Seturile grila din arhiva online se descarca direct din program, din pagina "
     "\"Cauta grile in arhiva online\". Rezultatele simularilor de examen trimise de program "
     "apar in arhiva, la fiecare set, ca numar de rezultate si punctaj mediu.</p>"},
    {"/forum", "Forum",
     "<p>Forumul este locul in care utilizatorii isi impartasesc seturile grila, intreaba si "
     "raspund despre formatul standard si despre examene.</p><p>Pana la deschiderea "
     "forumului, intrebarile se trimit prin pagina de contact.</p>"},
    {"/contact", "Contact si sugestii",
     "<p>Ne bucuram de orice sugestie. Scrie-ne ce ai dori sa faca programul, ce set grila "
     "lipseste din arhiva sau ce nu a functionat.</p><p>Pentru o problema la incarcarea unui "
     "set, trimite si numarul intrebarii afisat in fereastra de incarcare.</p>"},
    {"/ajutor", "Intrebari frecvente",
     "<p><b>Cum incarc un set grila?</b> Din meniul \"Fisiere\", \"Incarca grile din "
     "calculator\", sau din arhiva online cu un clic pe numele setului.</p>"
     "<p><b>Ce format trebuie sa aiba fisierul?</b> Formatul standard: intrebarea, "
     "variantele de raspuns, un rand gol, randul \"ANS:\" cu litera raspunsului corect si "
     "inca un rand gol, inclusiv dupa ultima intrebare.</p>"
     "<p><b>De ce nu se incarca setul meu?</b> Fereastra de incarcare arata numarul "
     "intrebarii la care a aparut eroarea; verifica acolo randurile goale si randul "
     "\"ANS:\".</p>"},
    {"/termeni-si-conditii", "Termeni si conditii",
     "<p>Programul si seturile grila din arhiva sunt oferite pentru invatare, fara nicio "
     "garantie privind corectitudinea raspunsurilor.</p><p>La simularea unui examen, "
     "programul trimite serverului identificatorul instalarii, setul, punctajul si durata. "
     "Aceste date sunt folosite numai pentru statisticile arhivei.</p>"},
    {"/recomanda", "Recomanda si altora",
     "<p>Daca Quizora te-a ajutat, spune si colegilor: programul si arhiva de grile sunt la "
     "dispozitia oricui invata pentru un examen.</p>"},
};

} // namespace

QString htmlEscape(const QString& text) {
    // toHtmlEscaped covers &, <, > and the double quote. Turning ' into &#39; also makes the text
    // usable inside single-quoted attributes.
    return text.toHtmlEscaped().replace(u'\'', "&#39;");
}

QString scriptCallAttribute(const QString& function, const QStringList& arguments) {
    QStringList literals;
    for (const QString& argument : arguments) {
        // Each argument is wrapped in a one-element JSON array so QJsonDocument can serialise it.
        // The compact form has no spaces, so dropping the first and last byte removes exactly "["
        // and "]". For example, a"b becomes ["a\"b"] and then "a\"b".
        const QByteArray json = QJsonDocument(QJsonArray{argument}).toJson(QJsonDocument::Compact);
        literals.append(QString::fromUtf8(json.sliced(1, json.size() - 2)));
    }
    // Quotes in the literals become &quot;, which the browser decodes back before it runs the
    // handler.
    return htmlEscape(function + u'(' + literals.join(u',') + QStringLiteral(");return false;"));
}

QByteArray archivePage(const ArchiveView& view) {
    // An id that is not a valid client id is neither echoed in the form nor used for ownUrl.
    // Download links then pass an empty second argument.
    const bool knownClient = isClientId(view.clientId);
    const QString ownUrl = knownClient ? wire::archiveUrl(view.baseUrl, view.clientId) : QString();

    QString body = QStringLiteral("<h1>Arhiva online de grile</h1>\r\n");
    // The hidden fields carry the version and the client id, so a search keeps them. Wire
    // constants go in as they are, and only client-supplied values are escaped.
    body += QStringLiteral("<form method=\"get\" action=\"%1\">"
                           "<input type=\"hidden\" name=\"%2\" value=\"%3\">"
                           "<input type=\"hidden\" name=\"%4\" value=\"%5\">"
                           "<input type=\"text\" name=\"%6\" value=\"%7\" size=\"40\"> "
                           "<input type=\"submit\" value=\"Cauta\"></form>\r\n")
                .arg(wire::archivePath, wire::versionField, wire::archiveVersion,
                     wire::clientIdField, htmlEscape(knownClient ? view.clientId : QString()),
                     wire::searchField, htmlEscape(view.search));
    body +=
        QStringLiteral("<p class=\"comenzi\">%1 | %2 | %3</p>\r\n")
            .arg(commandLink(wire::loadCommand, QStringLiteral("Incarca o grila din calculator")),
                 commandLink(wire::standardCommand,
                             QStringLiteral("Descrierea formatului standard")),
                 commandLink(wire::exportCommand, QStringLiteral("Tipareste setul incarcat")));

    // The table is left out entirely. The message tells an empty archive apart from a search with
    // no match by whether search text was given.
    if (view.sets.isEmpty()) {
        body += view.search.isEmpty()
                    ? QStringLiteral("<p>Arhiva nu contine inca niciun set grila.</p>\r\n")
                    : QStringLiteral("<p>Niciun set grila nu se potriveste cautarii.</p>\r\n");
        return document(QStringLiteral("Arhiva online de grile"), body).toUtf8();
    }

    body += QStringLiteral("<table cellspacing=\"0\"><tr><th>Set grila</th><th>Intrebari</th>"
                           "<th>Variante</th><th>Rezultate examen</th><th>Punctaj mediu</th>"
                           "</tr>\r\n");
    // The first row has no class, and then every second row gets "par" for the shaded background.
    bool odd = false;
    for (const SetSummary& set : view.sets) {
        // baseUrl makes the link absolute, so the program can fetch it directly. It is handed over
        // together with ownUrl to the download command.
        const QString setUrl = view.baseUrl + wire::setDownloadPath(set.name, set.id);
        body += QStringLiteral("<tr%1><td><a href=\"#\" onclick=\"%2\">%3</a></td><td>%4</td>"
                               "<td>%5</td><td>%6</td><td>%7</td></tr>\r\n")
                    .arg(odd ? QStringLiteral(" class=\"par\"") : QString(),
                         scriptCallAttribute(QString(wire::commandObject) + wire::downloadCommand,
                                             {setUrl, ownUrl}),
                         htmlEscape(set.name), QString::number(set.questionCount),
                         QString::number(set.answerCount), QString::number(set.resultCount),
                         averageText(set));
        odd = !odd;
    }
    body += QStringLiteral("</table>\r\n<p class=\"nota\">Un clic pe numele setului il incarca "
                           "in program.</p>\r\n");
    return document(QStringLiteral("Arhiva online de grile"), body).toUtf8();
}

QByteArray newsPage(const QList<NewsItem>& news) {
    QString body;
    if (news.isEmpty())
        body = QStringLiteral("<p>Nicio noutate deocamdata.</p>\r\n");
    // Items appear in the order given. When the list is empty, only the placeholder paragraph
    // above is shown.
    for (const NewsItem& item : news)
        body += QStringLiteral("<p><b>%1</b> %2</p>\r\n")
                    .arg(htmlEscape(item.title), htmlEscape(item.body));
    // These rules come after the shared style, so they override its body margin and background for
    // the small footer view.
    return document(QStringLiteral("Noutati"), body,
                    QStringLiteral("body{margin: 4px; background-color: #ddd; overflow: hidden;}"
                                   "p{margin: 0 0 4px 0;}"))
        .toUtf8();
}

std::optional<QByteArray> sitePage(const QString& path) {
    for (const SitePage& page : sitePages) {
        // The comparison is exact and case-sensitive, so "/forum/" or "/Forum" gives nothing.
        if (path == QLatin1String(page.path)) {
            const QString title = QString::fromUtf8(page.title);
            return document(title, QStringLiteral("<h1>%1</h1>\r\n").arg(htmlEscape(title)) +
                                       siteNavigation() + QString::fromUtf8(page.body) +
                                       QStringLiteral("\r\n"))
                .toUtf8();
        }
    }
    return std::nullopt;
}

// Both texts are escaped, so callers may pass any text, including text taken from the request.
QByteArray messagePage(const QString& title, const QString& text) {
    return document(title, QStringLiteral("<h1>%1</h1>\r\n<p>%2</p>\r\n")
                               .arg(htmlEscape(title), htmlEscape(text)))
        .toUtf8();
}
