// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentexport.h"
#include "questionset.h"

#include <QDialog>
#include <QStringList>

class HtmlView;
class QFrame;
class QLabel;
class QPrinter;
class QTabWidget;
class Services;
struct rec_setari;

/// The export window ("Export"): the learning and the testing document of a
/// set on two tabs, each under a short introduction; the document of the
/// active tab can be saved as HTML, printed, or saved as PDF with the same
/// pages. The documents are built once, when the window opens; a
/// `DocumentExport` saves and prints them.
class TfrmExport : public QDialog {
    Q_OBJECT
public:
    /// Builds both documents from `set`; `services`, `clock` (the date on the
    /// pages) and `settings` (the server named on the pages) outlive the window.
    TfrmExport(Services& services, const Clock& clock, const rec_setari& settings,
               const rec_grila& set, QWidget* parent = nullptr);
    ~TfrmExport() override;

    void linkSalvareClick();
    void linkTiparireClick();
    void linkSalvarePdfClick();

    /// The lines each document view was given, as saved and printed.
    const QStringList& learningDocument() const { return m_export.document(ExportKind::Learning); }
    const QStringList& testingDocument() const { return m_export.document(ExportKind::Testing); }

    QTabWidget* pagina = nullptr;
    QWidget *tabExportInvatare = nullptr, *tabExportTestare = nullptr;
    // A title view above a document view on each tab, each in its frame.
    QFrame *panTitlu = nullptr, *panMain = nullptr, *Panel1 = nullptr, *Panel2 = nullptr;
    HtmlView *htmlTitluInvatare = nullptr, *htmlExportInvatare = nullptr,
             *htmlTitluTestare = nullptr, *htmlExportTestare = nullptr;
    QWidget* panLoadSave = nullptr;
    QLabel *linkSalvare = nullptr, *Label2 = nullptr, *linkTiparire = nullptr, *Label3 = nullptr,
           *linkSalvarePdf = nullptr;

protected:
    /// The platform's print dialog on `printer`; false when the user cancels.
    virtual bool choosePrinter(QPrinter& printer);

private:
    void FormCreate();
    QWidget* buildTab(QFrame*& titlePanel, HtmlView*& titleView, QFrame*& documentPanel,
                      HtmlView*& documentView, bool documentScrollsAndSelects);
    void buildLinks();
    bool learningTabActive() const;
    ExportKind activeKind() const;
    /// The save dialog in the export folder; empty when cancelled.
    QString askSavePath(const QString& fileName, const QString& filter);
    void reportSaved(const QString& path, const Result<void>& written);
    void SaveDocument(ExportKind kind);
    void PrintDocument(ExportKind kind);
    void savePdf(ExportKind kind);

    QString m_name; ///< the set's name: the printer's document name
    Services& m_services;
    DocumentExport m_export;
};
