// SPDX-License-Identifier: GPL-3.0-or-later
// Adding sets to the server: a set that would fail on the client is
// refused, at the first start and by the import command.
#include "serverfixture.h"

class SetImportTest : public ServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startServer(); }

    void firstStartSkipsABrokenSampleSet() {
        // The lines logged while the server first started are joined, so one search covers all of
        // them.
        const QString log = m_startLog.join(u'\n');
        QVERIFY2(log.contains(QStringLiteral(
                     "Stricat.txt: Setul nu a fost adaugat. S-a gasit o eroare la intrebarea "
                     "numarul 2.")),
                 qPrintable(log));
        // The lookup itself must succeed (the Result is ok) yet find nothing (the optional is
        // empty). This shows the broken sample was skipped rather than the lookup failing.
        const Result<std::optional<qint64>> broken =
            m_storage->setIdByName(QStringLiteral("Stricat"));
        QVERIFY(broken);
        QVERIFY(!*broken);
    }

    void importRefusesABrokenSet_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QByteArray emptyAnswer = standardSet(3, 3);
        // The first answer of question 2 becomes a line holding only a tab, so that question has a
        // blank answer. If standardSet's text did not contain this exact substring, nothing would
        // be replaced and the set would import.
        emptyAnswer.replace("2. Intrebarea 2?\na. raspuns 0\n", "2. Intrebarea 2?\n\t\n");
        QByteArray keyOutside = standardSet(2, 3);
        // The key is moved to D, past the answers question 1 has, so the error is reported at
        // question 1.
        keyOutside.replace("ANS: B", "ANS: D");
        QTest::newRow("empty answer") << emptyAnswer << "Gresit"
                                      << "S-a gasit o eroare la intrebarea numarul 2.";
        QTest::newRow("key beyond the answers") << keyOutside << "Gresit"
                                                << "S-a gasit o eroare la intrebarea numarul 1.";
        QTest::newRow("no question") << QByteArray("doar un rand\n") << "Gresit"
                                     << "Setul nu a fost adaugat.";
        // Drept penal already exists in the fixture, so a valid set under that name is refused.
        QTest::newRow("name taken") << standardSet(2, 3) << "Drept penal"
                                    << "Exista deja un set";
        // A slash or a plus anywhere in a name is refused even when the content is valid.
        QTest::newRow("slash in name") << standardSet(2, 3) << "Drept/penal"
                                       << "nu poate contine";
        QTest::newRow("plus in name") << standardSet(2, 3) << "C++"
                                      << "nu poate contine";
    }

    void importRefusesABrokenSet() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString file = m_dir.filePath(QStringLiteral("import.txt"));
        QVERIFY(writeBytes(file, content));
        const Result<qint64> before = m_storage->setCount();
        QVERIFY(before);
        const Result<ImportedSet> outcome = importSetFile(*m_storage, file, name);
        QVERIFY(!outcome);
        // The check uses contains, so the message may carry more text around the expected phrase.
        QVERIFY2(outcome.message().contains(message), qPrintable(outcome.message()));
        const Result<qint64> after = m_storage->setCount();
        QVERIFY(after);
        // The count must not change, which proves a refused import leaves no partial set behind.
        QCOMPARE(*after, *before);
    }
};

QTEST_GUILESS_MAIN(SetImportTest)
#include "test_server_setimport.moc"
