// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentexport.h"

#include "ansitext.h"

#include <QLocale>

// Both documents are built once, in window form, from the set as it is now; later changes to the
// set do not reach them.
DocumentExport::DocumentExport(const rec_grila& set, QString host, const Clock& clock)
    : m_name(set.name), m_host(std::move(host)), m_clock(clock),
      m_learning(exportDocument(set, ExportKind::Learning, ExportForm::Window)),
      m_testing(exportDocument(set, ExportKind::Testing, ExportForm::Window)) {}

const QStringList& DocumentExport::document(ExportKind kind) const {
    // Any kind other than Learning gives the testing document.
    return kind == ExportKind::Learning ? m_learning : m_testing;
}

QString DocumentExport::htmlFileName(ExportKind kind) const {
    return proposedFileName(m_name, kind);
}

// Cuts the HTML name at its last dot: "Drept penal.INVATARE.html" becomes "Drept
// penal.INVATARE.pdf".
QString DocumentExport::pdfFileName(ExportKind kind) const {
    const QString htmlName = htmlFileName(kind);
    return htmlName.left(htmlName.lastIndexOf(u'.')) + QStringLiteral(".pdf");
}

// Writes the lines as they are, while PDF and printing use the CRLF-joined text.
Result<void> DocumentExport::saveHtml(const QString& path, ExportKind kind) const {
    return writeAnsiLines(path, document(kind));
}

Result<void> DocumentExport::savePdf(const QString& path, ExportKind kind) const {
    return writePdf(path, html(kind), pageTexts());
}

// A zero result from printDocument is reported as a failed print.
Result<void> DocumentExport::print(QPagedPaintDevice& device, ExportKind kind) const {
    if (printDocument(device, html(kind), pageTexts()) == 0)
        return fail(QStringLiteral("Tiparirea nu a putut fi facuta."));
    return {};
}

// The date is read at each call in the system locale's short format, so pages made on another day
// carry that day.
PageTexts DocumentExport::pageTexts() const {
    return {m_name, m_host, QLocale::system().toString(m_clock.now().date(), QLocale::ShortFormat)};
}

QString DocumentExport::html(ExportKind kind) const {
    // Lines are joined with CRLF into one HTML text for the PDF and the printer.
    return document(kind).join(QStringLiteral("\r\n"));
}
