// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <functional>
#include <memory>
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

/// Runs a script in the view's page and waits for its value. A page that is
/// replaced meanwhile never answers: the value is then invalid.
inline QVariant runScript(QWebEngineView& view, const QString& script, int timeoutMs = 2000) {
    // The answer may come after the wait has given up: it must find live storage.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    view.page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    static_cast<void>(QTest::qWaitFor([&] { return answer->done; }, timeoutMs));
    return answer->value;
}

/// Starts a script without waiting for it: for calls that open a modal window.
inline void startScript(QWebEngineView& view, const QString& script) {
    view.page()->runJavaScript(script);
}

/// Waits until the view has finished loading a page.
inline bool waitForLoad(QSignalSpy& loadFinished, int timeoutMs = 15000) {
    return loadFinished.wait(timeoutMs) || loadFinished.count() > 0;
}

/// Waits until a script condition holds in the page.
inline bool waitForScript(QWebEngineView& view, const QString& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return runScript(view, condition).toBool(); }, timeoutMs);
}

/// Clicks the element that `element` (a script expression) gives, with the
/// mouse at its centre, as the user would: the views take an answer only from
/// the user's own press, never from a script's click(). False when the
/// element or the view's input widget is not there. With `holdMs`, the button
/// is held that long, as a hand does.
inline bool clickElement(QWebEngineView& view, const QString& element, int holdMs = 0) {
    if (!QTest::qWaitForWindowExposed(view.window()) ||
        !QTest::qWaitFor([&] { return view.focusProxy() != nullptr; }))
        return false;
    const QVariantList centre =
        runScript(view, QStringLiteral("(function () { var e = %1; if (!e) return null;"
                                       " e.scrollIntoView({block: 'center'});"
                                       " var r = e.getBoundingClientRect();"
                                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                            .arg(element))
            .toList();
    if (centre.size() != 2)
        return false;
    const QPoint at(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()));
    if (holdMs <= 0) {
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at);
        return true;
    }
    QTest::mousePress(view.focusProxy(), Qt::LeftButton, {}, at);
    QTest::qWait(holdMs);
    QTest::mouseRelease(view.focusProxy(), Qt::LeftButton, {}, at);
    return true;
}
