// SPDX-License-Identifier: GPL-3.0-or-later
#include "listedpage.h"
#include "questionpage.h"

#include <QIODevice>
#include <QTest>
#include <memory>
#include <numeric>

namespace {

// Questions whose texts and answers are built around `text`; the second
// answer is blank and left out of the page.
rec_grila setAround(const QString& text, int questions) {
    // Each question gets three answer slots, matching the three answers built below.
    rec_grila set;
    set.answer_count = 3;
    for (int i = 0; i < questions; ++i) {
        rec_intrebare q;
        // Questions are numbered from 1, so index 1 renders as "2. …". keepsItsOwnCopyOfTheSet
        // relies on this.
        q.text = QString::number(i + 1) + QStringLiteral(". ") + text + u'?';
        q.answers = {QStringLiteral("A) ") + text, QStringLiteral("B) -"),
                     QStringLiteral("C) ") + text + text};
        q.reserved_answers = QStringList(3, QString());
        // The correct slot cycles through 0, 1 and 2, so every third question has the blank slot B
        // as its correct answer.
        q.correct = i % 3;
        set.questions << q;
    }
    set.question_count = questions;
    return set;
}

// Reads the whole device `readSize` bytes at a time.
QByteArray readAll(QIODevice& device, int readSize) {
    QByteArray all;
    // One buffer is reused for every read. Only the first `count` bytes of each read are appended,
    // so its uninitialised tail never reaches the result.
    QByteArray buffer(readSize, Qt::Uninitialized);
    qint64 count;
    // The loop ends when read returns 0 at the end or -1 on failure. With a readSize of 1, every
    // multi-byte UTF-8 character is split across reads.
    while ((count = device.read(buffer.data(), readSize)) > 0)
        all.append(buffer.constData(), count);
    return all;
}

// Passed to ListedPage::open and expected as the first bytes every device yields, ahead of the
// entries. toUtf8 leaves it out.
const QByteArray head = QByteArrayLiteral("<meta charset=\"utf-8\">");

} // namespace

class TestListedPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The page read in any slices is the head and then each question's listed
    // page in UTF-8, as rendering and encoding them one by one gives.
    void sameAsRenderingEachEntry_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("readSize");
        const QList<int> firstThree{0, 1, 2};
        QTest::newRow("diacritics, marked")
            << "Țara Românească și € Moldova" << 3 << firstThree << QStringList{"ara", "ș"} << 4096;
        QTest::newRow("letters outside the first plane, a byte per read")
            << "\U0001D400 bold \U00010428" << 3 << firstThree << QStringList{"\U00010400"} << 1;
        // Lone surrogates have no valid UTF-8 form. The page only has to encode them exactly as
        // QString::toUtf8 does on each rendered entry.
        QTest::newRow("surrogates without partners")
            << QStringLiteral("a") + QChar(0xD800) + " b " + QChar(0xDC00) + " c " + QChar(0xD83D)
            << 3 << firstThree << QStringList{} << 3;
        QList<int> all(400);
        std::iota(all.begin(), all.end(), 0);
        const QString long_ = QStringLiteral("Ra le țară ĂLA lera ").repeated(40);
        QTest::newRow("many pieces, odd slices")
            << long_ << 400 << all << QStringList{"ra le", "ț", "la"} << 7;
        // 131074 bytes per read, so a single read takes in many entries at once.
        QTest::newRow("many pieces, slices longer than a piece")
            << long_ << 400 << all << QStringList{"ra le", "ț", "la"} << 65537 * 2;
        // Index 7 is past the end of the three-question set. renderQuestionPage returns an empty
        // string for it, so that entry adds nothing to the expected bytes.
        QTest::newRow("any order, an index outside the set")
            << "alfa" << 3 << QList<int>{2, 0, 7, 1} << QStringList{"alfa"} << 100;
        // With nothing listed, the device yields only the head, and toUtf8 and entries give
        // nothing.
        QTest::newRow("nothing listed") << "alfa" << 3 << QList<int>{} << QStringList{} << 100;
    }

    void sameAsRenderingEachEntry() {
        QFETCH(QString, text);
        QFETCH(int, questions);
        QFETCH(QList<int>, listed);
        QFETCH(QStringList, words);
        QFETCH(int, readSize);
        const rec_grila set = setAround(text, questions);
        QByteArray expected = head;
        for (int question : listed)
            expected +=
                renderQuestionPage(set, QuestionPageKind::qpListed, question, -1, words).toUtf8();
        const ListedPage page(set, listed, words);
        // Every reader starts from the beginning.
        for (int reader = 0; reader < 2; ++reader) {
            // Each open yields a fresh device. The second pass shows that the first reader did not
            // advance any shared position.
            const std::unique_ptr<QIODevice> device(page.open(head));
            QCOMPARE(readAll(*device, readSize), expected);
            // The device must also report its end with nothing left, not just have returned 0 from
            // read.
            QVERIFY(device->atEnd());
            QCOMPARE(device->bytesAvailable(), 0);
        }
        QCOMPARE(page.toUtf8(), expected.mid(head.size()));
        // A view shows it in pieces, the last one asked beyond the end.
        QString pieces;
        // Steps of 7 from 0: with 400 entries the last call starts at 399 and asks for 7 though
        // one remains, with 4 entries one call asks for 7, and with none no call is made.
        for (qsizetype first = 0; first < listed.size(); first += 7)
            pieces += page.entries(first, 7);
        QCOMPARE(pieces.toUtf8(), expected.mid(head.size()));
    }

    void keepsItsOwnCopyOfTheSet() {
        rec_grila set = setAround(QStringLiteral("alfa"), 2);
        const ListedPage page(set, {1}, {});
        const QByteArray before = page.toUtf8();
        // Changing the caller's set after construction must leave the page as it was.
        set.questions[1].text = QStringLiteral("schimbat");
        QCOMPARE(page.toUtf8(), before);
        // Index 1 renders as "2. alfa?", so this shows the comparison above was made on real
        // content.
        QVERIFY(before.contains("2. alfa?"));
    }
};

QTEST_GUILESS_MAIN(TestListedPage)
#include "test_listedpage.moc"
