// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadingsession.h"
#include "loadingwindow.h"
#include "recordingservices.h"
#include "sampleblock.h"
#include "test_net_server.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Keeps every set the window publishes.
struct Published {
    // Connects with the window as context, so the handler is dropped when the window is destroyed.
    // Each emitted set goes through CopySet before it is appended, so the list does not depend on
    // the emitted argument.
    explicit Published(TfrmLoading& frm) {
        QObject::connect(&frm, &TfrmLoading::setLoaded, &frm,
                         [this](const rec_grila& set) { sets.append(CopySet(set)); });
    }
    QList<rec_grila> sets;
};

// Starts the load and shows the window without waiting for it to close.
void startShown(TfrmLoading& frm) {
    // open() returns at once, unlike exec(). The test keeps control and lets the QTRY_* macros
    // spin the event loop that runs the load.
    frm.start();
    frm.open();
}

// Counts the repaints of one widget.
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the paint event on to the widget, so the bar still draws while
        // the filter only counts.
        return false;
    }
};

} // namespace

class TestLoading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startsWithTheLayoutTexts();
    void fileLoadPublishesAndCloses();
    void largeSetRepaintsOnlyNowAndThen();
    void failedLoadStopsAtTheFailingStep_data();
    void failedLoadStopsAtTheFailingStep();
    void escapeClosesOnlyWhenRenuntaIsEnabled();
    void closeBoxWaitsForTheDownload();
    void failedDownloadStaysAtTheDownloadStep_data();
    void failedDownloadStaysAtTheDownloadStep();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    /// Nothing is left that could close the window by itself.
    static bool waitsForTheUser(const TfrmLoading& frm);
    // Shared by every test of the class. Each test writes its own file name into it.
    QTemporaryDir m_dir;
    RecordingServices m_services;
};

void TestLoading::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestLoading::init() {
    // A fresh RecordingServices drops the messages, warnings and titles of the previous test. The
    // size checks below count from zero because of this.
    m_services = RecordingServices();
}

bool TestLoading::waitsForTheUser(const TfrmLoading& frm) {
    // Adds to the session's check that the window is still shown.
    return frm.isVisible() && !frm.session().isStarting() && !frm.session().isClosing();
}

QString TestLoading::writeFile(const QString& name, const QByteArray& bytes) {
    QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestLoading::startsWithTheLayoutTexts() {
    TfrmLoading frm(m_services);
    // The layout texts are compared literally, including the leading space of the title.
    QCOMPARE(frm.windowTitle(), QString(" Incarcare..."));
    QCOMPARE(frm.size(), QSize(420, 200));
    QCOMPARE(frm.lblStatus->text(), QString("Progresul incarcarii setului grila"));
    QCOMPARE(frm.lblEroare->text(), QString("Ultima eroare:"));
    QCOMPARE(frm.progres->value(), 0);
    QCOMPARE(frm.butRenunta->text(), QString("Renunta"));
    QVERIFY(!frm.butRenunta->isEnabled());
    QVERIFY(frm.mmEroare->isReadOnly());
    QVERIFY(!frm.session().isStarting());
}

void TestLoading::fileLoadPublishesAndCloses() {
    // The set's name comes from the file name without its extension, as the comparison below
    // shows.
    const QString path = writeFile("Drept penal.txt", threeQuestions());
    TfrmLoading frm(m_services, path);
    Published published(frm);
    startShown(frm);

    // QTRY_COMPARE spins the event loop until its timeout, which gives the session's timer the
    // time to run the whole load.
    QTRY_COMPARE(published.sets.size(), 1);
    const rec_grila& set = published.sets.first();
    QCOMPARE(set.name, QString("Drept penal"));
    QCOMPARE(set.source, path);
    QCOMPARE(set.question_count, 3);
    QCOMPARE(set.questions[1].correct, 1);
    QCOMPARE(set.questions[2].correct, 2);
    // After publishing, the bar and status stay at the last step until the delayed close hides the
    // window.
    QCOMPARE(frm.progres->value(), 100);
    QCOMPARE(frm.lblStatus->text(), QString("Se proceseaza raspunsurile corecte..."));

    // The session closes 250 ms after the set (see test_loadingsession). The close is accepted,
    // and no second set is published.
    QTRY_VERIFY(!frm.isVisible());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(published.sets.size(), 1);
    QVERIFY(m_services.messages.isEmpty() && m_services.warnings.isEmpty());
}

void TestLoading::largeSetRepaintsOnlyNowAndThen() {
    QByteArray text;
    // Five thousand questions give enough steps that repainting on each one would show clearly in
    // the count.
    const int questions = 5000;
    for (int i = 1; i <= questions; ++i)
        text += questionBlock(i, "C");
    TfrmLoading frm(m_services, writeFile("mare.txt", text));
    Published published(frm);
    PaintCounter paints;
    // Only the progress bar is filtered, so paints of the other widgets do not count.
    frm.progres->installEventFilter(&paints);
    startShown(frm);
    QTRY_COMPARE(published.sets.size(), 1);
    QCOMPARE(published.sets.first().question_count, questions);
    // Five steps a question; painting each would be 25000 paints.
    QVERIFY(paints.count > 0);
    // The bound is 5000 / 2 = 2500 paints, a tenth of one paint per step. On failure the count is
    // printed.
    QVERIFY2(paints.count < questions / 2, qPrintable(QString::number(paints.count)));
    QCOMPARE(frm.progres->value(), 100);
}

// Every step a load can stop at is the session's (test_loadingsession); the
// window shows where it stopped.
void TestLoading::failedLoadStopsAtTheFailingStep_data() {
    // The source is a file name to write, or a string starting with "HTTP" that is used as the
    // path as it stands. Position and status are where the bar stops, and error is the memo's
    // text.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty answer of question 2")
        << "bad.txt" << questionBlock(1, "A") + questionBlock(2, "A", "") + questionBlock(3, "A")
        << 40 << "Se proceseaza intrebarea numarul 2, raspunsul numarul 2..."
        << "S-a gasit o eroare la intrebarea numarul 2.";
}

void TestLoading::failedLoadStopsAtTheFailingStep() {
    QFETCH(QString, source);
    QFETCH(QByteArray, content);
    QFETCH(int, position);
    QFETCH(QString, status);
    QFETCH(QString, error);
    // A source starting with "HTTP" is never written to disk. None of the rows here uses it.
    const QString path = source.startsWith("HTTP") ? source : writeFile(source, content);
    TfrmLoading frm(m_services, path);
    Published published(frm);
    startShown(frm);

    // A load failure goes to the user as exactly one warning, with a fixed title and text,
    // whatever the step.
    QTRY_COMPARE(m_services.warnings.size(), 1);
    QCOMPARE(m_services.warningTitles, QStringList{"Eroare la incarcare"});
    QCOMPARE(m_services.warnings.first(),
             QString("A aparut o eroare la incarcarea setului de grile.\n\nVerificati progresul "
                     "incarcarii si identificati locul unde a aparut eroarea, apoi incercati din "
                     "nou sa incarcati setul de grile."));
    QCOMPARE(frm.progres->value(), position);
    QCOMPARE(frm.lblStatus->text(), status);
    // The error label and memo are visible only after a parse failure. A failed download leaves
    // them hidden.
    QVERIFY(frm.lblEroare->isVisible());
    QVERIFY(frm.mmEroare->isVisible());
    QCOMPARE(frm.mmEroare->toPlainText(), error);
    QVERIFY(frm.butRenunta->isEnabled());
    QVERIFY(published.sets.isEmpty());

    // The window waits for the user, and nothing else closes it.
    QVERIFY(waitsForTheUser(frm));
    // Renunta closes at once with Rejected. It raises no further warning or message and publishes
    // nothing.
    QTest::mouseClick(frm.butRenunta, Qt::LeftButton);
    QVERIFY(!frm.isVisible());
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QVERIFY(published.sets.isEmpty());
    QCOMPARE(m_services.warnings.size(), 1);
    QVERIFY(m_services.messages.isEmpty());
}

void TestLoading::escapeClosesOnlyWhenRenuntaIsEnabled() {
    // The file is empty. After start() the test waits until Renunta becomes enabled.
    TfrmLoading frm(m_services, writeFile("gol.txt", ""));
    frm.open();
    // Before start() Renunta is disabled, so Escape leaves the window open.
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(frm.isVisible());
    frm.start();
    QTRY_VERIFY(frm.butRenunta->isEnabled());
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
}

void TestLoading::closeBoxWaitsForTheDownload() {
    TinyHttpServer server;
    TfrmLoading frm(m_services);
    bool visibleAfterClose = false;
    // Runs while the window waits for the answer, inside its download.
    server.handler = [&](const QByteArray&) {
        // The zero-delay timer runs in the window's event loop while the request is still open. It
        // tries to close the window, records whether the window stayed visible, then sends the
        // real answer through answerWaiting.
        QTimer::singleShot(0, &frm, [&] {
            frm.close();
            visibleAfterClose = frm.isVisible();
            server.answerWaiting(TinyHttpServer::response(200, threeQuestions()));
        });
        // The handler returns an empty answer. The response is sent later, from the timer above.
        return QByteArray();
    };
    // Sets the source after construction instead of through the constructor.
    frm.setSource(server.url("/a.txt"));
    Published published(frm);
    startShown(frm);

    QTRY_COMPARE(published.sets.size(), 1);
    // The window was still visible right after close() during the download. The set still arrived,
    // and the usual delayed close then hid the window.
    QVERIFY(visibleAfterClose);
    QTRY_VERIFY(!frm.isVisible());
}

void TestLoading::failedDownloadStaysAtTheDownloadStep_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    const QString failed =
        "Setul de grila nu s-a putut descarca de pe net.\n\nVerificati conexiunea "
        "de internet si incercati din nou.\n\nDaca problema persista, "
        "contactati echipa de suport tehnic.";
    // The other failures are the session's (test_loadingsession).
    QTest::newRow("not found") << TinyHttpServer::response(404, "lipsa") << failed;
}

void TestLoading::failedDownloadStaysAtTheDownloadStep() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    TinyHttpServer server;
    server.handler = [&](const QByteArray&) { return answer; };
    TfrmLoading frm(m_services, server.url("/sets/a.txt?get=3"));
    Published published(frm);
    startShown(frm);

    // A download failure reaches the user as a message with an empty title, not as a warning.
    QTRY_COMPARE(m_services.messages.size(), 1);
    QCOMPARE(m_services.messages.first(), message);
    QCOMPARE(m_services.messageTitles.first(), QString()); // the program's title
    // The bar stays at 6, the download step, because no parsing has started.
    QCOMPARE(frm.progres->value(), 6);
    QCOMPARE(frm.lblStatus->text(), QString("Se descarca fisierul de pe internet..."));
    QVERIFY(frm.butRenunta->isEnabled());
    QVERIFY(!frm.lblEroare->isVisible());
    QVERIFY(!frm.mmEroare->isVisible());
    QVERIFY(published.sets.isEmpty());
    QVERIFY(waitsForTheUser(frm));
    QVERIFY(m_services.warnings.isEmpty());
    // click() also closes the window at once, the same as a mouse click.
    frm.butRenunta->click();
    QVERIFY(!frm.isVisible());
}

QTEST_MAIN(TestLoading)
#include "test_loading_window.moc"
