// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"
#include "htmlview.h"
#include "net.h"
#include "numberedset.h"
#include "pagebody.h"
#include "productserver.h"
#include "recordingservices.h"
#include "resultpublisher.h"
#include "settings.h"
#include "testsupport.h"
#include "unitLoading.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

const QString clientId = QStringLiteral("0123456789abcdef0123456789abcdef0123");

/// A monotonic clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<qint64> ms = std::make_shared<qint64>(0);
    TfrmExamen::Clock clock() const {
        return [ms = ms] { return *ms; };
    }
};

QString caption(int question, const QString& duration) {
    return QStringLiteral("Intrebarea numarul %1").arg(question) + QString(16, u' ') +
           QStringLiteral("Durata: ") + duration;
}

/// Drives the window's pages: waits for the page the window wrote last
/// (every shown question and the result page write one) before clicking.
class Pages {
public:
    explicit Pages(TfrmExamen& frm)
        : m_frm(frm), m_loads(frm.browserQuestion, &QWebEngineView::loadFinished) {}

    bool waitForLast() {
        return QTest::qWaitFor([&] { return m_loads.count() >= m_written; }, 15000);
    }

    /// Clicks answer `slot` of the question on screen.
    bool click(int slot) {
        if (!waitForLast())
            return false;
        const int asked = m_frm.run().drawnCount();
        if (!clickElement(*m_frm.browserQuestion,
                          QStringLiteral("document.querySelectorAll('a')[%1]").arg(slot)))
            return false;
        ++m_written;
        return QTest::qWaitFor(
            [&] { return m_frm.run().finished() || m_frm.run().drawnCount() > asked; }, 10000);
    }

    /// Answers the rest of the run: right for 'r' in `pattern`, wrong for 'w'.
    bool answer(const QString& pattern) {
        for (const QChar c : pattern) {
            const rec_grila& set = m_frm.run().set();
            const int correct = set.questions.at(m_frm.run().current()).correct;
            if (!click(c == u'r' ? correct : (correct + 1) % set.answer_count))
                return false;
        }
        return m_frm.run().finished();
    }

    /// The window wrote a page on its own (a new run, the end of the time).
    void written() { ++m_written; }

private:
    TfrmExamen& m_frm;
    QSignalSpy m_loads;
    int m_written = 1;
};

QString archiveAt(const QString& server) {
    return server + QStringLiteral("/app_tests.php?versiune=3&app_clnt=") + clientId;
}

/// An archive address where nothing listens.
QString unreachableArchive() {
    return archiveAt(QStringLiteral("http://127.0.0.1:%1").arg(freePort()));
}

/// The window on screen, on numberedSet(setSize) while the server is down,
/// its clock moved by hand.
struct OfflineExam {
    OfflineExam(const rec_setari& settings, int setSize)
        : frm(services, settings, numberedSet(setSize), unreachableArchive(), nullptr,
              time.clock()),
          pages(frm) {
        frm.show();
    }
    RecordingServices services;
    ManualClock time;
    TfrmExamen frm;
    Pages pages;
};

} // namespace

class TestExamenWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    rec_setari m_settings;

    void setExam(int questions, int points, int minutes) {
        m_settings.ExamenNumarIntrebari = questions;
        m_settings.ExamenValoareRaspuns = points;
        m_settings.ExamenDurata = minutes;
    }

    static void checkResultLayout(TfrmExamen& frm) {
        QCOMPARE(frm.windowTitle(), QStringLiteral("Examenul s-a incheiat."));
        QVERIFY(!frm.lblInstructaj->isVisible());
        QVERIFY(frm.panButoane->isVisible());
        QCOMPARE(frm.height(), 600 - (frm.frameGeometry().height() - frm.height()));
        QCOMPARE(frm.browserQuestion->geometry().top(), 13);
        QCOMPARE(frm.browserQuestion->height(), frm.height() - 74);
        QCOMPARE(frm.panColor->geometry().top(), 12);
        QCOMPARE(frm.panColor->height(), frm.browserQuestion->height() + 2);
        QCOMPARE(frm.panButoane->geometry().top(), frm.panColor->geometry().bottom() + 1 + 8);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void aRunThroughThePagesWhileTheServerIsDown() {
        setExam(3, 5, 0);
        OfflineExam exam(m_settings, 5);
        ManualClock& time = exam.time;
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        QCOMPARE(frm.size(), QSize(800, 438));
        QCOMPARE(frm.windowTitle(), caption(1, "00m00s"));
        QVERIFY(frm.lblInstructaj->isVisible());
        QVERIFY(!frm.panButoane->isVisible());
        QCOMPARE(frm.browserQuestion->geometry(), QRect(13, 25, 774, 400));

        *time.ms = 65000;
        QTRY_COMPARE(frm.windowTitle(), caption(1, "01m05s"));
        QVERIFY(pages.answer(QStringLiteral("rw")) == false);
        QCOMPARE(frm.windowTitle(), caption(3, "01m05s"));
        QVERIFY(pages.answer(QStringLiteral("r")));
        QList<int> drawn = frm.run().drawn();
        std::sort(drawn.begin(), drawn.end());
        QVERIFY(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end());

        checkResultLayout(frm);
        QVERIFY(pages.waitForLast());
        const QString result = pageText(*frm.browserQuestion);
        QVERIFY2(result.contains("Rezultat: 10 puncte din 15"), qPrintable(result));
        QVERIFY(result.contains("Durata: 01m05s"));
        QVERIFY(result.contains("RASPUNSURI GRESITE:"));
        // The failed report changes nothing on screen.
        QTRY_COMPARE_WITH_TIMEOUT(frm.publisher().pending(), 0, 15000);
        QCOMPARE(frm.windowTitle(), QStringLiteral("Examenul s-a incheiat."));
        QVERIFY(frm.panButoane->isVisible());
        if (const QString shot = qEnvironmentVariable("QUIZORA_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(frm.grab().save(shot));

        // A new run reads the settings as the options dialog left them.
        setExam(4, 5, 0);
        QTest::mouseClick(frm.butRepeta, Qt::LeftButton);
        pages.written();
        QCOMPARE(frm.windowTitle(), caption(1, "00m00s"));
        QCOMPARE(frm.run().score(), 0);
        QCOMPARE(frm.run().drawnCount(), 1);
        QCOMPARE(frm.run().questionCount(), 4);
        QVERIFY(!frm.panButoane->isVisible());
        QVERIFY(frm.lblInstructaj->isVisible());
        QCOMPARE(frm.height(), 438);
        QVERIFY(pages.answer(QStringLiteral("rrrr")));
        QVERIFY(pages.waitForLast());
        QVERIFY(pageText(*frm.browserQuestion)
                    .contains("Bravo, ai raspuns corect la toate intrebarile !"));
    }

    void theTimeLimitEndsTheRun() {
        setExam(5, 5, 1);
        OfflineExam exam(m_settings, 8);
        ManualClock& time = exam.time;
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        QVERIFY(!pages.answer(QStringLiteral("r")));
        QVERIFY(pages.waitForLast()); // the second question's page, before the time ends
        *time.ms = 60000;
        QTRY_COMPARE(frm.windowTitle(), QStringLiteral("Examenul s-a incheiat."));
        pages.written();
        checkResultLayout(frm);
        QCOMPARE(frm.run().durationText(), QStringLiteral("01m00s"));
        QVERIFY(pages.waitForLast());
        const QString result = pageText(*frm.browserQuestion);
        QVERIFY2(result.contains("Timpul alocat examenului s-a terminat."), qPrintable(result));
        QVERIFY(result.contains("Rezultat: 5 puncte din 25"));
        // A click on the result page answers nothing.
        QCOMPARE(frm.run().drawnCount(), 2);
    }

    // The second of two quick clicks lands on the page that is leaving the
    // screen: the question loading meanwhile was never shown and stays open.
    void aClickOnTheLeavingPageAnswersNothing() {
        setExam(3, 5, 0);
        OfflineExam exam(m_settings, 5);
        TfrmExamen& frm = exam.frm;
        auto& pages = exam.pages;
        QVERIFY(pages.waitForLast());
        HtmlView& view = *frm.browserQuestion;
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTRY_VERIFY(view.focusProxy());
        const QVariantList centres =
            runScript(view,
                      QStringLiteral("Array.from(document.querySelectorAll('a'), function (a)"
                                     " { var r = a.getBoundingClientRect();"
                                     " return [r.left + r.width / 2, r.top + r.height / 2]; })"))
                .toList();
        QCOMPARE(centres.size(), 3);
        const auto at = [&](int slot) {
            const QVariantList centre = centres.at(slot).toList();
            return QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()));
        };
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at(0));
        QTest::qWait(10);
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at(1));
        QVERIFY(QTest::qWaitFor([&] { return frm.run().drawnCount() >= 2; }, 10000));
        pages.written();
        QVERIFY(pages.waitForLast());
        QTest::qWait(300);
        QCOMPARE(frm.run().drawnCount(), 2);
        QCOMPARE(frm.windowTitle(), caption(2, "00m00s"));
    }

    void noQuestionsToAskOpensNothing() {
        setExam(0, 5, 0);
        RecordingServices services;
        QVERIFY(!examCanStart(services, m_settings, nullptr));
        QCOMPARE(services.messages,
                 QStringList{"Numarul de intrebari pentru examen trebuie sa fie cel putin 1."});
        setExam(1, 5, 0);
        QVERIFY(examCanStart(services, m_settings, nullptr));
        QCOMPARE(services.messages.size(), 1);
    }

    void aFinishedRunOnADownloadedSetIsStoredByTheServer() {
        const quint16 port = freePort();
        const QString database = m_dir.filePath(QStringLiteral("server.sqlite"));
        QProcess server;
        QVERIFY(startProductServer(server, port, database));
        const QString archive = archiveAt(QStringLiteral("http://127.0.0.1:%1").arg(port));

        // A set from the archive page, downloaded as the program downloads it.
        const HttpResult page = httpGet(archive);
        QVERIFY(page.ok);
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("(http[^&\"]+get=(\\d+))"))
                .match(QString::fromUtf8(page.body));
        QVERIFY(link.hasMatch());
        rec_grila set;
        RecordingServices loadingServices; // a failed download records its box
        TfrmLoading loading(loadingServices, link.captured(1));
        connect(&loading, &TfrmLoading::setLoaded, this,
                [&set](const rec_grila& loaded) { set = loaded; });
        loading.run();
        QCOMPARE(loadingServices.warnings, QStringList());
        QCOMPARE(set.online_id, link.captured(2));
        QVERIFY(set.question_count >= 3);

        setExam(3, 5, 0);
        RecordingServices services;
        TfrmExamen frm(services, m_settings, set, archive);
        frm.show();
        Pages pages(frm);
        QVERIFY(pages.answer(QStringLiteral("rrw")));
        QTRY_COMPARE_WITH_TIMEOUT(frm.publisher().pending(), 0, 15000);

        QProcess results;
        results.start(QStringLiteral(QUIZORA_SERVER_BINARY),
                      {QStringLiteral("results"), QStringLiteral("--db"), database});
        QVERIFY(results.waitForFinished(15000));
        const QString listed = QString::fromUtf8(results.readAllStandardOutput());
        // The server names the set itself; the row carries its number, the points and the time.
        const QRegularExpression row(QStringLiteral("^\\d+\t[^\t]+\t%1\t%2 [^\t]+\t10\t%3$")
                                         .arg(clientId, set.online_id, frm.run().durationText()),
                                     QRegularExpression::MultilineOption);
        QVERIFY2(row.match(listed).hasMatch(), qPrintable(listed));
        QVERIFY(listed.contains(QStringLiteral("1 rezultat\n")));

        // The same run with the server gone ends just as well.
        server.kill();
        server.waitForFinished();
        QVERIFY(pages.waitForLast());
        QTest::mouseClick(frm.butRepeta, Qt::LeftButton);
        pages.written();
        QVERIFY(pages.answer(QStringLiteral("rrw")));
        checkResultLayout(frm);
        QTRY_COMPARE_WITH_TIMEOUT(frm.publisher().pending(), 0, 15000);
        QVERIFY(frm.panButoane->isVisible());
    }
};

QTEST_MAIN(TestExamenWindow)
#include "test_exam_window.moc"
