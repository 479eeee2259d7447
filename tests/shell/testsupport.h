// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <vector>

/// Test classes of the shared executable register themselves here.
using TestFactory = std::function<QObject*()>;
inline std::vector<TestFactory>& testClasses() {
    static std::vector<TestFactory> classes;
    return classes;
}
struct RegisterTest {
    explicit RegisterTest(TestFactory factory) { testClasses().push_back(std::move(factory)); }
};

/// Runs a script in the view's page and waits for its value.
inline QVariant runScript(QWebEngineView& view, const QString& script) {
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("script did not answer: %s", qPrintable(script));
    return result;
}

/// Waits until the view has finished loading a page.
inline bool waitForLoad(QSignalSpy& loadFinished, int timeoutMs = 15000) {
    return loadFinished.wait(timeoutMs) || loadFinished.count() > 0;
}

/// Waits until a script condition holds in the page.
inline bool waitForScript(QWebEngineView& view, const QString& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return runScript(view, condition).toBool(); }, timeoutMs);
}
