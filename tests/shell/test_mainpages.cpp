// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainpages.h"
#include "smallsets.h"
#include "statistics.h"

#include <QTest>

class TestPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startPageHasItsNineLines() {
        // The start page is exactly nine lines. The welcome line embeds the QUIZORA_VERSION macro
        // at compile time.
        const QStringList lines = startPageLines();
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(2), QStringLiteral("<tr><td><b>Bun venit la invatarea pentru examen cu "
                                             "Quizora " QUIZORA_VERSION " !</b></td></tr>"));
        QCOMPARE(lines.at(8), QStringLiteral("</body></html>"));
        // joinPageLines puts CR LF between lines and none after the last, so {"a", "b"} gives
        // "a\r\nb".
        QCOMPARE(joinPageLines({"a", "b"}), QStringLiteral("a\r\nb"));
    }

    void loadedSetPageShowsTheEscapedNameAndStatistics() {
        rec_grila set = oneQuestionSet(QStringLiteral("1. Q"),
                                       {QStringLiteral("A) x"), QStringLiteral("B) yy")}, 1);
        // The name holds <, > and &, so the page must show them escaped as &lt;, &gt; and &amp;.
        set.name = QStringLiteral("Drept <b>penal</b> & co");

        // The statistics arguments 30 and 5 must reach statisticsPage unchanged. "t0k" is the page
        // token, written before each command as "t0k:".
        const QStringList lines = loadedSetPageLines(set, 30, 5, QStringLiteral("t0k"));
        QCOMPARE(lines.size(), 37);
        QCOMPARE(lines.at(18), QStringLiteral("<hr><span style=\"font-size:14px\"><b>Drept "
                                              "&lt;b&gt;penal&lt;/b&gt; &amp; co</b></span>"));
        QCOMPARE(lines.at(19), statisticsPage(set, false, 30, 5));
        // The buttons and links carry no handler, only their command and the page's token.
        QCOMPARE(lines.at(23), QStringLiteral("<td><input type=\"button\" value=\"Invata\" "
                                              "data-quizora-command=\"t0k:xinvatare\"/></td>"));
        QCOMPARE(lines.at(30), QStringLiteral("<td align=\"center\"><a href=\"#\" "
                                              "data-quizora-command=\"t0k:xoptiuniexamen\">"
                                              "Schimba optiuni examen</a></td>"));
        // The page may hold no inline script, neither a "javascript:" link nor an onClick
        // attribute in any letter case.
        QVERIFY(!joinPageLines(lines).contains(QLatin1String("javascript:")));
        QVERIFY(!joinPageLines(lines).contains(QLatin1String("onClick"), Qt::CaseInsensitive));
        QCOMPARE(lines.at(36), QStringLiteral("</html>"));
    }

    void serverPagesCarryTheClientId() {
        // Each URL is the server address with a fixed path, and the client id in app_clnt.
        QCOMPARE(archivePageUrl("http://127.0.0.1:8017", "id-1"),
                 QStringLiteral("http://127.0.0.1:8017/app_tests.php?versiune=3&app_clnt=id-1"));
        QCOMPARE(newsPageUrl("http://127.0.0.1:8017", "id-1"),
                 QStringLiteral("http://127.0.0.1:8017/noutati?app_clnt=id-1"));
    }
};

QTEST_GUILESS_MAIN(TestPages)
#include "test_mainpages.moc"
