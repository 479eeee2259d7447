// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportwindow.h"

#include "exportfolder.h"
#include "htmlview.h"
#include "printlayout.h"
#include "services.h"
#include "settings.h"
#include "widgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Fixed pixel height of each tab's title panel, so the document panel below it takes all remaining
// height.
constexpr int titleHeight = 78;
// Prefix of the success message; reportSaved appends the saved path after the blank line.
const QString savedText = QStringLiteral("A fost salvat fisierul: \r\n\r\n");

// Each view takes one string: the document's lines joined with CR LF.
QString pageText(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

/// A gray panel whose view fills it but for a one-pixel edge.
QFrame* panelAround(HtmlView* view) {
    QFrame* panel = grayPanel();
    auto* layout = new QVBoxLayout(panel);
    // The one-pixel margins let the gray panel show as a thin border around the view.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    return panel;
}

QLabel* separator(const QString& name) {
    // A plain "|" between two links in the top row; its object name lets it be found like the
    // other controls.
    auto* label = new QLabel(QStringLiteral("|"));
    label->setObjectName(name);
    return label;
}

} // namespace

// Only the host part of the configured server URL reaches DocumentExport, which builds both
// documents here, before any widget exists.
TfrmExport::TfrmExport(Services& services, const Clock& clock, const rec_setari& settings,
                       const rec_grila& set, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_name(set.name), m_services(services),
      m_export(set, QUrl(serverUrl(settings)).host(), clock) {
    setWindowTitle(QStringLiteral("Export"));
    resize(770, 600);
    // All widgets are built and all four views filled before the dialog is shown.
    FormCreate();
}

TfrmExport::~TfrmExport() = default;

void TfrmExport::FormCreate() {
    // The busy cursor lasts until FormCreate returns, covering the rendering of both documents.
    const BusyCursor busy;
    pagina = new QTabWidget;
    pagina->setObjectName(QStringLiteral("pagina"));
    // buildTab fills the four pointer members through its reference parameters, so the object
    // names below can only be set after these calls; the learning document scrolls and allows
    // selection, the testing one does neither.
    tabExportInvatare = buildTab(panTitlu, htmlTitluInvatare, panMain, htmlExportInvatare, true);
    tabExportTestare = buildTab(Panel1, htmlTitluTestare, Panel2, htmlExportTestare, false);
    htmlTitluInvatare->setObjectName(QStringLiteral("htmlTitluInvatare"));
    htmlExportInvatare->setObjectName(QStringLiteral("htmlExportInvatare"));
    htmlTitluTestare->setObjectName(QStringLiteral("htmlTitluTestare"));
    htmlExportTestare->setObjectName(QStringLiteral("htmlExportTestare"));
    tabExportInvatare->setObjectName(QStringLiteral("tabExportInvatare"));
    tabExportTestare->setObjectName(QStringLiteral("tabExportTestare"));
    panTitlu->setObjectName(QStringLiteral("panTitlu"));
    panMain->setObjectName(QStringLiteral("panMain"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    pagina->addTab(tabExportInvatare, QStringLiteral("Export pentru invatare"));
    pagina->addTab(tabExportTestare, QStringLiteral("Export pentru testare"));
    // The links act on the current tab, so they act on the learning document until the user
    // switches tabs.
    pagina->setCurrentWidget(tabExportInvatare);
    // buildLinks creates panLoadSave, which the layout below adds; it must run first.
    buildLinks();

    // The links stay at the top right above the tabs, which take every
    // pixel the window gains.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    layout->addWidget(panLoadSave, 0, Qt::AlignRight);
    layout->addWidget(pagina, 1);

    // The document views get the same lines that DocumentExport saves and prints, so what is shown
    // matches the files.
    htmlTitluInvatare->writeHtml(pageText(introductionPage(ExportKind::Learning)));
    htmlExportInvatare->writeHtml(pageText(learningDocument()));
    htmlTitluTestare->writeHtml(pageText(introductionPage(ExportKind::Testing)));
    htmlExportTestare->writeHtml(pageText(testingDocument()));
}

QWidget* TfrmExport::buildTab(QFrame*& titlePanel, HtmlView*& titleView, QFrame*& documentPanel,
                              HtmlView*& documentView, bool documentScrollsAndSelects) {
    // The title view keeps Options' defaults apart from having no scroll bars; the document view
    // copies those settings and changes only scrolling and selection.
    HtmlView::Options still;
    still.scrollBars = false;
    HtmlView::Options document = still;
    document.scrollBars = documentScrollsAndSelects;
    document.textSelection = documentScrollsAndSelects;
    titleView = new HtmlView(still);
    documentView = new HtmlView(document);
    // Only the document view forwards clicked web links to Services; links in the title view are
    // not connected.
    connect(documentView, &HtmlView::webLinkClicked, this,
            [this](const QUrl& url) { m_services.openUrl(url); });
    titlePanel = panelAround(titleView);
    // With the title panel fixed and the document panel added with stretch 1, every pixel the tab
    // gains goes to the document.
    titlePanel->setFixedHeight(titleHeight);
    documentPanel = panelAround(documentView);

    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(titlePanel);
    layout->addWidget(documentPanel, 1);
    return tab;
}

void TfrmExport::buildLinks() {
    panLoadSave = new QWidget;
    panLoadSave->setObjectName(QStringLiteral("panLoadSave"));
    linkSalvare = named(linkLabel(QStringLiteral("Salveaza fisier")), "linkSalvare");
    Label2 = separator(QStringLiteral("Label2"));
    linkTiparire = named(linkLabel(QStringLiteral("Tipareste")), "linkTiparire");
    Label3 = separator(QStringLiteral("Label3"));
    linkSalvarePdf = named(linkLabel(QStringLiteral("Salveaza ca PDF")), "linkSalvarePdf");
    auto* row = new QHBoxLayout(panLoadSave);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(6);
    // Row order: save, separator, print, separator, PDF.
    for (QLabel* label : {linkSalvare, Label2, linkTiparire, Label3, linkSalvarePdf})
        row->addWidget(label);
    // Each handler ignores the activated link's URL and acts on the document of the active tab.
    connect(linkSalvare, &QLabel::linkActivated, this, &TfrmExport::linkSalvareClick);
    connect(linkTiparire, &QLabel::linkActivated, this, &TfrmExport::linkTiparireClick);
    connect(linkSalvarePdf, &QLabel::linkActivated, this, &TfrmExport::linkSalvarePdfClick);
}

bool TfrmExport::learningTabActive() const {
    // Any tab other than the learning tab counts as the testing tab.
    return pagina->currentWidget() == tabExportInvatare;
}

void TfrmExport::linkSalvareClick() {
    SaveDocument(activeKind());
}

void TfrmExport::linkTiparireClick() {
    PrintDocument(activeKind());
}

void TfrmExport::linkSalvarePdfClick() {
    savePdf(activeKind());
}

ExportKind TfrmExport::activeKind() const {
    return learningTabActive() ? ExportKind::Learning : ExportKind::Testing;
}

// The folder is worked out anew on every call, so a writable "grile" folder beside the program is
// used as soon as it exists; the default suffix comes from the suggested name, so a name ending in
// ".pdf" gives "pdf".
QString TfrmExport::askSavePath(const QString& fileName, const QString& filter) {
    FileDialogRequest request;
    request.folder =
        exportFolder(QCoreApplication::applicationDirPath(),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    request.fileName = fileName;
    request.filter = filter;
    request.defaultSuffix = QFileInfo(fileName).suffix();
    return m_services.saveFile(this, request);
}

void TfrmExport::SaveDocument(ExportKind kind) {
    const QString path = askSavePath(m_export.htmlFileName(kind), kHtmlFilesFilter);
    // An empty path means the dialog was cancelled: nothing is written and no message is shown.
    if (path.isEmpty())
        return;
    reportSaved(path, m_export.saveHtml(path, kind));
}

void TfrmExport::savePdf(ExportKind kind) {
    const QString path = askSavePath(m_export.pdfFileName(kind), kPdfFilesFilter);
    if (path.isEmpty())
        return;
    // The lambda limits the busy cursor to the writing itself, so the normal cursor is back before
    // reportSaved shows its message.
    const Result<void> written = [&] {
        const BusyCursor busy;
        return m_export.savePdf(path, kind);
    }();
    reportSaved(path, written);
}

void TfrmExport::reportSaved(const QString& path, const Result<void>& written) {
    // A successful Result shows the path after the prefix; a failed one shows its own message
    // instead.
    m_services.message(this, written ? savedText + path : written.message());
}

bool TfrmExport::choosePrinter(QPrinter& printer) {
    // The dialog edits `printer` in place; choosePrinter is virtual, so a subclass can choose the
    // printer without this dialog.
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmExport::PrintDocument(ExportKind kind) {
    // The layout is set before the dialog opens, so the dialog starts from zero margins and
    // portrait.
    QPrinter printer(QPrinter::HighResolution);
    setPrintPageLayout(printer);
    printer.setDocName(m_name);
    // Cancelling the print dialog prints nothing and shows no message.
    if (!choosePrinter(printer))
        return;
    const Result<void> printed = [&] {
        const BusyCursor busy;
        return m_export.print(printer, kind);
    }();
    // A successful print shows no message; only a failure is reported.
    if (!printed)
        m_services.message(this, printed.message());
}
