// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportwindow.h"

#include "ansitext.h"
#include "exportdocuments.h"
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
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int titleHeight = 78;
const QString savedText = QStringLiteral("A fost salvat fisierul: \r\n\r\n");

QString pageText(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

/// A gray panel whose view fills it but for a one-pixel edge.
QFrame* panelAround(HtmlView* view) {
    QFrame* panel = grayPanel();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    return panel;
}

QLabel* separator(const QString& name) {
    auto* label = new QLabel(QStringLiteral("|"));
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmExport::TfrmExport(Services& services, const rec_setari& settings, const rec_grila& set,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_name(set.name), m_services(services), m_settings(settings),
      m_learning(exportDocument(set, ExportKind::Learning, ExportForm::Window)),
      m_testing(exportDocument(set, ExportKind::Testing, ExportForm::Window)) {
    setWindowTitle(QStringLiteral("Export"));
    resize(770, 600);
    FormCreate();
}

TfrmExport::~TfrmExport() = default;

void TfrmExport::FormCreate() {
    const BusyCursor busy;
    pagina = new QTabWidget;
    pagina->setObjectName(QStringLiteral("pagina"));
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
    pagina->setCurrentWidget(tabExportInvatare);
    buildLinks();

    // The links stay at the top right above the tabs, which take every
    // pixel the window gains.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    layout->addWidget(panLoadSave, 0, Qt::AlignRight);
    layout->addWidget(pagina, 1);

    htmlTitluInvatare->writeHtml(pageText(introductionPage(ExportKind::Learning)));
    htmlExportInvatare->writeHtml(pageText(m_learning));
    htmlTitluTestare->writeHtml(pageText(introductionPage(ExportKind::Testing)));
    htmlExportTestare->writeHtml(pageText(m_testing));
}

QWidget* TfrmExport::buildTab(QFrame*& titlePanel, HtmlView*& titleView, QFrame*& documentPanel,
                              HtmlView*& documentView, bool documentScrollsAndSelects) {
    HtmlView::Options still;
    still.scrollBars = false;
    HtmlView::Options document = still;
    document.scrollBars = documentScrollsAndSelects;
    document.textSelection = documentScrollsAndSelects;
    titleView = new HtmlView(still);
    documentView = new HtmlView(document);
    connect(documentView, &HtmlView::webLinkClicked, this,
            [this](const QUrl& url) { m_services.openUrl(url); });
    titlePanel = panelAround(titleView);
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
    for (QLabel* label : {linkSalvare, Label2, linkTiparire, Label3, linkSalvarePdf})
        row->addWidget(label);
    connect(linkSalvare, &QLabel::linkActivated, this, &TfrmExport::linkSalvareClick);
    connect(linkTiparire, &QLabel::linkActivated, this, &TfrmExport::linkTiparireClick);
    connect(linkSalvarePdf, &QLabel::linkActivated, this, &TfrmExport::linkSalvarePdfClick);
}

bool TfrmExport::learningTabActive() const {
    return pagina->currentWidget() == tabExportInvatare;
}

const QStringList& TfrmExport::activeDocument() const {
    return learningTabActive() ? m_learning : m_testing;
}

void TfrmExport::linkSalvareClick() {
    SaveDocument(activeDocument());
}

void TfrmExport::linkTiparireClick() {
    PrintDocument(activeDocument());
}

void TfrmExport::linkSalvarePdfClick() {
    savePdf(activeDocument());
}

ExportKind TfrmExport::activeKind() const {
    return learningTabActive() ? ExportKind::Learning : ExportKind::Testing;
}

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

void TfrmExport::SaveDocument(const QStringList& document) {
    const QString path = askSavePath(proposedFileName(m_name, activeKind()), kHtmlFilesFilter);
    if (path.isEmpty())
        return;
    // The old file is replaced only by a complete new one, never deleted first.
    reportSaved(path, writeAnsiLines(path, document));
}

void TfrmExport::savePdf(const QStringList& document) {
    // "Drept penal.INVATARE.html" becomes "Drept penal.INVATARE.pdf".
    const QString htmlName = proposedFileName(m_name, activeKind());
    const QString path =
        askSavePath(htmlName.left(htmlName.lastIndexOf(u'.')) + ".pdf", kPdfFilesFilter);
    if (path.isEmpty())
        return;
    WriteResult written;
    {
        const BusyCursor busy;
        written = writePdf(path, pageText(document), pageTexts());
    }
    reportSaved(path, written);
}

void TfrmExport::reportSaved(const QString& path, const WriteResult& written) {
    m_services.message(this, written.ok ? savedText + path : written.error);
}

PageTexts TfrmExport::pageTexts() const {
    return {m_name, QUrl(serverUrl(m_settings)).host(),
            QLocale::system().toString(m_services.now().date(), QLocale::ShortFormat)};
}

bool TfrmExport::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmExport::PrintDocument(const QStringList& document) {
    QPrinter printer(QPrinter::HighResolution);
    setPrintPageLayout(printer);
    printer.setDocName(m_name);
    if (!choosePrinter(printer))
        return;
    int pages = 0;
    {
        const BusyCursor busy;
        pages = printDocument(printer, pageText(document), pageTexts());
    }
    if (pages == 0)
        m_services.message(this, QStringLiteral("Tiparirea nu a putut fi facuta."));
}
