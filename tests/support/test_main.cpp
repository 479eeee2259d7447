// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every test class of this executable in one process: starting WebEngine
// costs seconds, so the view tests share one start.
#include "testsupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

int main(int argc, char** argv) {
    // The settings of the tests live in a folder of their own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    int failures = 0;
    for (const TestFactory& make : testClasses()) {
        std::unique_ptr<QObject> test(make());
        // QUIZORA_TEST_CLASS=TestBridge runs one class (its functions may follow on the command
        // line).
        const QByteArray only = qgetenv("QUIZORA_TEST_CLASS");
        if (!only.isEmpty() && only != test->metaObject()->className())
            continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
