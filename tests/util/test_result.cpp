// SPDX-License-Identifier: GPL-3.0-or-later
#include "result.h"

#include <QTest>
#include <memory>

namespace {

Result<int> parsed(const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("Nu este un numar: %1").arg(text));
    return number;
}

} // namespace

class TestResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valueOrFailure() {
        const Result<int> good = parsed(QStringLiteral("42"));
        QVERIFY(good.ok());
        QCOMPARE(*good, 42);
        QVERIFY(good.message().isEmpty());

        const Result<int> bad = parsed(QStringLiteral("x"));
        QVERIFY(!bad);
        QCOMPARE(bad.message(), QStringLiteral("Nu este un numar: x"));
    }
    void moveOnlyValuesMoveOut() {
        Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
        const std::unique_ptr<int> taken = std::move(made).value();
        QCOMPARE(*taken, 7);
    }
    void nothingButMaybeAFailure() {
        const Result<void> done;
        QVERIFY(done.ok());
        const Result<void> refused = fail(QStringLiteral("Refuzat"));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failure().message, QStringLiteral("Refuzat"));
    }
};

QTEST_APPLESS_MAIN(TestResult)
#include "test_result.moc"
