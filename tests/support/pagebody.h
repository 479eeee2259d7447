// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testsupport.h"

#include <QString>
#include <QWebEngineView>

/// The markup of the page's body as the view shows it now.
inline QString bodyHtml(QWebEngineView& view) {
    return runScript(view, QStringLiteral("document.body ? document.body.innerHTML : ''"))
        .toString();
}

/// The text of the page's body as the view shows it now.
inline QString pageText(QWebEngineView& view) {
    return runScript(view, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

/// Waits until the view shows a page whose body satisfies `holds`.
template <typename Condition> bool waitForBody(QWebEngineView& view, Condition holds) {
    return QTest::qWaitFor([&] { return holds(bodyHtml(view)); }, 15000);
}

/// Waits until the view's body holds `text`.
inline bool waitForText(QWebEngineView& view, const QString& text) {
    return waitForBody(view, [&](const QString& body) { return body.contains(text); });
}
