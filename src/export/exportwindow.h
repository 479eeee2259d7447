// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QDialog>
#include <QStringList>

class HtmlView;
class QFrame;
class QLabel;
class QPrinter;
class QTabWidget;
class Services;
struct PageTexts;
struct rec_setari;
struct WriteResult;
enum class ExportKind;

/// The export window ("Export"): the learning and the testing document of a
/// set on two tabs, each under a short introduction; the document of the
/// active tab can be saved as HTML, printed, or saved as PDF with the same
/// pages. The documents are built once, when the window opens.
class TfrmExport : public QDialog {
    Q_OBJECT
public:
    /// Builds both documents from `set`; `services` and `settings` (the
    /// server named in the page header) outlive the window.
    TfrmExport(Services& services, const rec_setari& settings, const rec_grila& set,
               QWidget* parent = nullptr);
    ~TfrmExport() override;

    void linkSalvareClick();
    void linkTiparireClick();
    void linkSalvarePdfClick();

    /// The lines each document view was given, as saved and printed.
    const QStringList& learningDocument() const { return m_learning; }
    const QStringList& testingDocument() const { return m_testing; }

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
    const QStringList& activeDocument() const;
    /// The save dialog in the export folder; empty when cancelled.
    QString askSavePath(const QString& fileName, const QString& filter);
    void reportSaved(const QString& path, const WriteResult& written);
    void SaveDocument(const QStringList& document);
    void PrintDocument(const QStringList& document);
    void savePdf(const QStringList& document);
    PageTexts pageTexts() const;

    QString m_name; ///< the set's name: file names and the page header
    Services& m_services;
    const rec_setari& m_settings;
    QStringList m_learning;
    QStringList m_testing;
};
