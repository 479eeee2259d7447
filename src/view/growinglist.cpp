// SPDX-License-Identifier: GPL-3.0-or-later
#include "growinglist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>

namespace {

// Every script first checks that the page is still the list's: a page written
// later must never get another list's entries.
QString onListPage(const QString& pageKey, const QString& body) {
    return QStringLiteral("(function () {\n"
                          "    if (location.pathname !== %1 || !document.body)\n"
                          "        return false;\n"
                          "%2\n"
                          "})()")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{pageKey}).toJson(QJsonDocument::Compact))
                 .append(QLatin1String("[0]")),
             body);
}

// Near the end: less than two screens of the list left below what is shown.
constexpr auto nearEndBody =
    R"(    var root = document.scrollingElement || document.documentElement;
    var below = root.scrollHeight - (root.scrollTop + window.innerHeight);
    return below < 2 * window.innerHeight + 200;)";

// How often the view looks while entries are missing.
constexpr int pollMs = 300;

} // namespace

GrowingList::GrowingList(QWebEngineView* view) : QObject(view), m_view(view) {
    connect(view->page(), &QWebEnginePage::scrollPositionChanged, this, &GrowingList::check);
    connect(view->page(), &QWebEnginePage::contentsSizeChanged, this, &GrowingList::check);
    connect(view, &QWebEngineView::loadFinished, this, &GrowingList::check);
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_view->isVisible())
            check();
    });
}

void GrowingList::follow(const ListedPage& list, const QString& pageKey, qsizetype shown) {
    m_list = list;
    m_pageKey = pageKey;
    m_shown = shown;
    m_busy = false;
    ++m_generation;
    if (m_shown < m_list.size())
        m_poll.start();
    else
        m_poll.stop();
}

void GrowingList::check() {
    if (m_shown >= m_list.size()) {
        m_poll.stop();
        return;
    }
    if (m_busy)
        return;
    run(onListPage(m_pageKey, QLatin1String(nearEndBody)), &GrowingList::nearEndChecked);
}

void GrowingList::nearEndChecked(bool nearEnd) {
    if (nearEnd)
        append();
}

void GrowingList::append() {
    m_appending = std::min(pieceEntries, m_list.size() - m_shown);
    // Encoded as the first piece is (QString::toUtf8), so a text the page
    // could not hold comes out the same in every piece.
    const QString piece = QString::fromUtf8(m_list.entries(m_shown, m_appending).toUtf8());
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{piece}).toJson(QJsonDocument::Compact));
    run(onListPage(m_pageKey,
                   QStringLiteral("    document.body.insertAdjacentHTML('beforeend', %1[0]);\n"
                                  "    return true;")
                       .arg(literal)),
        &GrowingList::appended);
}

void GrowingList::appended(bool appended) {
    if (!appended)
        return;
    m_shown += m_appending;
    check(); // the view may still not be full
}

void GrowingList::run(const QString& script, void (GrowingList::*done)(bool)) {
    m_busy = true;
    const quint64 generation = m_generation;
    const QPointer<GrowingList> self(this);
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [self, generation, done](const QVariant& answer) {
                                      // No answer at all: the page is going away; touch nothing.
                                      if (!self || self->m_generation != generation ||
                                          !answer.isValid())
                                          return;
                                      self->m_busy = false;
                                      (self->*done)(answer.toBool());
                                  });
}
