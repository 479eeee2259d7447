// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "exportdocuments.h"
#include "printlayout.h"
#include "questionset.h"
#include "result.h"

#include <QString>
#include <QStringList>

class QPagedPaintDevice;

/// The two documents of a set as the export window shows them, and their
/// saving and printing: the window only asks where to and tells the outcome.
/// The pages carry the set's name, `host` and the date of `clock` on the day
/// they are made.
class DocumentExport {
public:
    /// Builds both documents from `set`; `clock` outlives the export.
    DocumentExport(const rec_grila& set, QString host, const Clock& clock);

    /// The lines of a document, as shown, saved and printed.
    const QStringList& document(ExportKind kind) const;
    /// The file names offered for saving: "Drept penal.INVATARE.html",
    /// "Drept penal.INVATARE.pdf".
    QString htmlFileName(ExportKind kind) const;
    QString pdfFileName(ExportKind kind) const;

    /// Writes the document to `path` in the exports' code page; an old file
    /// is replaced only by a complete new one.
    Result<void> saveHtml(const QString& path, ExportKind kind) const;
    /// Writes the document's pages to an A4 PDF file, replaced as above.
    Result<void> savePdf(const QString& path, ExportKind kind) const;
    /// Prints the document's pages on `device`.
    Result<void> print(QPagedPaintDevice& device, ExportKind kind) const;

    /// The corner texts of every page, dated now.
    PageTexts pageTexts() const;

private:
    QString html(ExportKind kind) const;

    QString m_name;
    QString m_host;
    const Clock& m_clock;
    QStringList m_learning;
    QStringList m_testing;
};
