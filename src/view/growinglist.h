// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listedpage.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QWebEngineView;

/// Shows a long list in a view a piece at a time: the page starts with the
/// first entries, and the next ones are appended while the user scrolls near
/// its end, until all are there. The pieces go in from the program's own
/// script world, so the pages' script policy stays as strict as ever.
/// The view's scroll signals come only with the frames it paints, so while
/// entries are missing it also looks every few tenths of a second.
class GrowingList : public QObject {
public:
    /// Entries the page starts with: more than fill a view.
    static constexpr qsizetype firstEntries = 100;
    /// Entries appended at a time.
    static constexpr qsizetype pieceEntries = 100;

    explicit GrowingList(QWebEngineView* view);

    /// The list to grow on the program page `pageKey` (the path of its
    /// address), which starts with the first `shown` entries.
    void follow(const ListedPage& list, const QString& pageKey, qsizetype shown);
    /// Nothing grows any more (another page is written).
    void stop() { follow({}, {}, 0); }

private:
    void check();
    void append();
    /// Runs `script` on the page; `done` gets its answer unless the list was
    /// followed anew meanwhile or the page went away.
    void run(const QString& script, void (GrowingList::*done)(bool));
    void nearEndChecked(bool nearEnd);
    void appended(bool appended);

    QWebEngineView* m_view;
    QTimer m_poll;
    ListedPage m_list;
    QString m_pageKey;
    qsizetype m_shown = 0;
    qsizetype m_appending = 0; ///< entries of the piece on its way
    bool m_busy = false;       ///< a script is on its way
    quint64 m_generation = 0;  ///< of the list followed
};
