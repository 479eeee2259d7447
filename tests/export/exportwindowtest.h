// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exportwindow.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPrinter>

/// A page load may take long on a busy machine.
constexpr int pageTimeoutMs = 30000;

/// The text as a JavaScript expression.
inline QString scriptString(const QString& text) {
    const QByteArray literal = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(literal) + QStringLiteral("[0]");
}

/// Whether the view's page comes to show `text` (waits for it).
inline bool showsText(QWebEngineView& view, const QString& text) {
    return waitForScript(view,
                         QStringLiteral("document.body && document.body.innerText.indexOf(%1) >= 0")
                             .arg(scriptString(text)),
                         pageTimeoutMs);
}

/// Whether the view's page comes to carry the title `title` (waits for it).
inline bool showsTitle(QWebEngineView& view, const QString& title) {
    return waitForScript(view, QStringLiteral("document.title === %1").arg(scriptString(title)),
                         pageTimeoutMs);
}

/// The export window with the print dialog answered by the test: the printer
/// becomes a PDF file, or the dialog is cancelled when no file is set.
class PdfExport : public TfrmExport {
public:
    using TfrmExport::TfrmExport;

    QString printTo;         ///< the PDF file a print goes to; empty cancels
    int dialogs = 0;         ///< how often the print dialog was asked for
    QPageLayout offeredPage; ///< the page settings the dialog was offered

protected:
    bool choosePrinter(QPrinter& printer) override {
        ++dialogs;
        offeredPage = printer.pageLayout();
        if (printTo.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }
};
