// SPDX-License-Identifier: GPL-3.0-or-later
// Learning progress kept in the history store across sessions on one set.
#include "files.h"
#include "fingerprint.h"
#include "historystore.h"
#include "learning.h"
#include "numberedset.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// numberedSet(12) is used for every session, so the same fingerprint links all stores in a test.
constexpr int setSize = 12;

// The counts are in the order assimilated, to review, not assimilated.
QList<int> counts(const LearningSession& session) {
    return {session.count(stAsimilata), session.count(stDeRevizuit), session.count(stNeasimilata)};
}

} // namespace

class TestLearningProgress : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    rec_setari m_settings;
    std::unique_ptr<HistoryStore> m_store;
    QStringList m_reported;
    QStringList m_asked;
    // The answer to the resume question: true accepts the stored progress, false declines it.
    bool m_answer = true;

    HistoryStore::Reporter reporter() {
        return [this](const QString& text) { m_reported << text; };
    }

    /// A session on numberedSet(setSize) over `store` (the test's by
    /// default), having offered what is stored.
    std::unique_ptr<LearningSession> open(HistoryStore* store = nullptr) {
        // Each session offers stored progress as soon as it opens. The callback records the
        // question asked and returns m_answer.
        auto session = std::make_unique<LearningSession>(numberedSet(setSize), m_settings,
                                                         store ? store : m_store.get());
        session->offerStoredProgress([this](const QString& question) {
            m_asked << question;
            return m_answer;
        });
        return session;
    }

    std::optional<StoredProgress> stored() {
        const Result<std::optional<StoredProgress>> read =
            m_store->progress(setFingerprint(numberedSet(setSize)), setSize);
        // A failed read and an absent record both come back as nullopt.
        return read ? *read : std::nullopt;
    }

private Q_SLOTS:
    void init() {
        // The counter gives each test function its own new database file, run1, run2 and so on, so
        // no progress leaks between tests.
        static int n = 0;
        m_store = std::make_unique<HistoryStore>(
            m_dir.filePath(QStringLiteral("run%1/istoric.sqlite").arg(++n)), reporter());
        m_reported.clear();
        m_asked.clear();
        m_answer = true;
    }
    // Closes the store after each test.
    void cleanup() { m_store.reset(); }

    void progressComesBackWithDa() {
        {
            const auto session = open();
            // The first session finds nothing stored, so nothing is asked.
            QCOMPARE(m_asked, QStringList());
            session->setState(stAsimilata);
            session->goNext();
            session->setState(stAsimilata);
            session->goNext();
            session->setState(stDeRevizuit);
            // From question 2, the fast move forward would reach 12, so it stops on the last
            // question, 11.
            session->goNextFast();
            QCOMPARE(session->current(), 11);
            session->storeProgress();
        }
        // The second session is asked the resume question. Accepting it restores the counts 2, 1
        // and 9, and the position 11.
        const auto session = open();
        QCOMPARE(m_asked, QStringList{QStringLiteral(
                              "Ati mai invatat acest set: 2 intrebari asimilate, 1 de "
                              "revizuit. Continuati de unde ati ramas?")});
        QCOMPARE(counts(*session), (QList<int>{2, 1, 9}));
        QCOMPARE(session->progressValue(), 2);
        QCOMPARE(session->current(), 11);
        QVERIFY(session->currentPage().contains(QStringLiteral("12. Intrebarea 12")));
        session->goFirst();
        QCOMPARE(session->currentState(), stAsimilata);
        QVERIFY(m_reported.isEmpty());
    }

    // "Nu" opens the set as the first time; storing then keeps only the
    // questions worked on, and a session that changed nothing stores nothing.
    void nuKeepsWhatIsNotWorkedOn_data() {
        QTest::addColumn<bool>("work");
        QTest::addColumn<QList<int>>("changed"); // the questions set to be reviewed
        QTest::addColumn<int>("current");
        // Closing at once stores nothing, so the saved progress is kept with current 4. Working
        // question 0 sets it to review over its stored state and makes 0 the current question.
        QTest::newRow("closed at once") << false << QList<int>{} << 4;
        QTest::newRow("first question worked") << true << QList<int>{0} << 0;
    }
    void nuKeepsWhatIsNotWorkedOn() {
        QFETCH(bool, work);
        QFETCH(QList<int>, changed);
        QFETCH(int, current);
        const QString fingerprint = setFingerprint(numberedSet(setSize));
        // Saves a record for 12 questions, with 4 and 0 assimilated and 4 as the current question.
        QVERIFY(m_store->saveProgress(fingerprint, QStringLiteral("Numerotat"),
                                      {setSize, {{4, stAsimilata}, {0, stAsimilata}}, 4}));
        m_answer = false;
        {
            const auto session = open();
            QCOMPARE(m_asked.size(), 1);
            // Declining the stored progress opens the set as if new, on question 0 with everything
            // not assimilated.
            QCOMPARE(counts(*session), (QList<int>{0, 0, 12}));
            QCOMPARE(session->progressValue(), 1);
            QCOMPARE(session->current(), 0);
            QCOMPARE(session->currentState(), stNeasimilata);
            QVERIFY(session->currentPage().contains(QStringLiteral("1. Intrebarea 1")));
            if (work)
                session->setState(stDeRevizuit);
            session->storeProgress();
        }
        QList<int> states(setSize, stNeasimilata);
        states[0] = states[4] = stAsimilata;
        for (const int question : changed)
            states[question] = stDeRevizuit;
        QCOMPARE(stored(), (StoredProgress{states, current}));
        QVERIFY(m_reported.isEmpty());
    }

    // Two programs learning one set: each keeps what it changed, and the
    // question shown last is that of the session stored last.
    void twoSessionsOnOneSetKeepBothChanges() {
        // A second store on the same file stands for a second program using the same set.
        HistoryStore other(m_store->path(), reporter());
        const auto first = open();
        const auto second = open(&other);
        first->setState(stAsimilata);
        second->goNext();
        second->setState(stDeRevizuit);
        second->goNextFast();
        // The first session stores question 0 as assimilated and the second stores question 1 as
        // to review. Both changes survive, and the position, 11, comes from the second session,
        // which stored last.
        first->storeProgress();
        second->storeProgress();
        QList<int> states(setSize, stNeasimilata);
        states[0] = stAsimilata;
        states[1] = stDeRevizuit;
        QCOMPARE(stored(), (StoredProgress{states, 11}));
        QVERIFY(m_reported.isEmpty());
    }

    void damagedDatabaseIsSetAsideAndLearningWorks() {
        const QString path = m_store->path();
        m_store.reset();
        // Overwrites the database file with plain text so the store finds it damaged when it
        // opens.
        QVERIFY(writeFile(path, QByteArray("nu este o baza de date").repeated(100)));
        m_store = std::make_unique<HistoryStore>(path, reporter());
        {
            const auto session = open();
            // The damaged file is reported once, with a message saying it was set aside.
            QCOMPARE(m_reported.size(), 1);
            QVERIFY(m_reported.first().contains(QStringLiteral("pusa deoparte")));
            // The new empty database holds no progress, so nothing is asked.
            QCOMPARE(m_asked, QStringList());
            QCOMPARE(counts(*session), (QList<int>{0, 0, 12}));
            session->setState(stAsimilata);
            session->storeProgress();
        }
        // The new database keeps what the session stored.
        QVERIFY(stored());
    }

    // Without a store nothing is asked, and storing does nothing.
    void withoutAStoreNothingIsKept() {
        // A session built without a store: nothing is offered, and storing has no effect.
        LearningSession session(numberedSet(setSize), m_settings);
        session.offerStoredProgress([this](const QString& question) {
            m_asked << question;
            return true;
        });
        session.setState(stAsimilata);
        session.storeProgress();
        QCOMPARE(m_asked, QStringList());
        QVERIFY(!stored());
    }
};

QTEST_GUILESS_MAIN(TestLearningProgress)
#include "test_learningprogress.moc"
