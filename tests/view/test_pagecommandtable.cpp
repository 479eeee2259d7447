// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagecommandtable.h"

#include <QSet>
#include <QTest>

// Checks that page command names are looked up without regard to case and that the table's rows
// have distinct names and numbers that map back to each other.
class TestPageCommandTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Mixed case finds the same number. "xopt" is a prefix of a real name yet finds nothing, so
    // only whole names match. An empty name finds nothing.
    void namesAreComparedInLowerCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("xload") << "xload" << 1;
        QTest::newRow("XLoad") << "XLoad" << 1;
        QTest::newRow("XDOWNLOAD") << "XDOWNLOAD" << 3;
        QTest::newRow("xexemplu2") << "xexemplu2" << 12;
        QTest::newRow("xexport") << "xexport" << 24;
        QTest::newRow("xoptiuniexamen") << "xoptiuniexamen" << 33;
        QTest::newRow("unknown") << "xfoo" << -1;
        QTest::newRow("prefix only") << "xopt" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void namesAreComparedInLowerCase() {
        QFETCH(QString, name);
        QFETCH(int, number);
        const std::optional<PageCommand> command = findPageCommand(name);
        QCOMPARE(command ? int(*command) : -1, number);
    }

    void everyRowHasItsOwnNameAndNumber() {
        QSet<QString> names;
        QSet<int> numbers;
        for (const PageCommandEntry& entry : pageCommands()) {
            names.insert(QLatin1String(entry.name));
            numbers.insert(int(entry.command));
            // Name and command must map both ways for every row.
            QCOMPARE(pageCommandEntry(entry.command).name, entry.name);
            QVERIFY(findPageCommand(pageCommandName(entry.command)) == entry.command);
        }
        // 13 rows, with neither a name nor a number repeated.
        QCOMPARE(names.size(), 13);
        QCOMPARE(numbers.size(), 13);
        QCOMPARE(pageCommandHref(PageCommand::Online),
                 QStringLiteral("javascript:window.external.xonline()"));
        QCOMPARE(pageCommandEntry(PageCommand::Download).arguments, 2);
    }
};

QTEST_GUILESS_MAIN(TestPageCommandTable)
#include "test_pagecommandtable.moc"
