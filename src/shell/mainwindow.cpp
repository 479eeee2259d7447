// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "aboutwindow.h"
#include "bridge.h"
#include "clock.h"
#include "exportdocuments.h"
#include "formathelpwindow.h"
#include "htmlview.h"
#include "loadingwindow.h"
#include "mainpages.h"
#include "mainsession.h"
#include "optionswindow.h"
#include "pagecommandtable.h"
#include "settings.h"
#include "widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <algorithm>

namespace {

// The client area size. With a footer panel at y 456 and height 92 ending at 548, the online
// height 560 leaves room for it. The offline height 480 keeps only the footer text row at y 456.
constexpr int clientWidth = 746;
constexpr int onlineHeight = 560;
constexpr int offlineHeight = 480;

const QString notAvailableText = QStringLiteral("Aceasta activitate nu este inca disponibila.");

/// The windows that work on the loaded set and take the main window's place.
bool isActivity(TfrmMain::Window window) {
    using Window = TfrmMain::Window;
    // Game and Update are not activities: they open without a loaded set and without hiding the
    // main window.
    return window == Window::Learning || window == Window::SelfTest || window == Window::Exam ||
           window == Window::Export || window == Window::History;
}

/// A view filling its panel but for a one-pixel edge, following its size.
HtmlView* viewInPanel(QFrame* panel, const HtmlView::Options& options) {
    auto* view = new HtmlView(options, panel);
    // Inset by one pixel on each side: a 730×80 panel gets a view at (1,1) sized 728×78.
    view->setGeometry(1, 1, panel->width() - 2, panel->height() - 2);
    return view;
}

QLabel* textLabel(QWidget* parent, const QString& text, QPoint place) {
    auto* label = new QLabel(text, parent);
    label->move(place);
    label->adjustSize();
    return label;
}

QLabel* placedLink(QWidget* parent, const QString& text, QPoint place, bool bold = false) {
    auto* label = linkLabel(text, parent, bold);
    label->move(place);
    label->adjustSize();
    return label;
}

const QString bracketOpening = QStringLiteral("(pentru instructiuni vizitati ");

/// "(pentru instructiuni vizitati" and ")" with room for the link between them.
QString bracketAround(const QLabel* link) {
    // Measured with the link's own font, so the gap matches what the link really takes on this
    // system.
    const QFontMetrics metrics = link->fontMetrics();
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const int needed = link->sizeHint().width() + blank;
    // The number of spaces is rounded up to cover the link's width plus one blank. For example,
    // width 60 and blank 3 give needed 63 and (63+2)/3 = 21 spaces.
    return bracketOpening + QString((needed + blank - 1) / blank, QLatin1Char(' ')) +
           QLatin1Char(')');
}

/// The labels of one line keep their places unless the fonts of this system
/// are wider than the ones they were placed for: then they move right to
/// stay apart, and back left to stay inside the window.
void fitRow(const QList<QLabel*>& labels) {
    constexpr int gap = 4;
    // The panels span x 8 to 738 (8 + 730), so no label may end past this point.
    constexpr int rightEdge = 738;
    // Left to right: each label is pushed to at least 4 px past the right edge of the one before
    // it. A label already far enough right keeps its place.
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const QLabel* before = labels.at(i - 1);
        QLabel* label = labels.at(i);
        label->move(std::max(label->x(), before->geometry().right() + gap), label->y());
    }
    int limit = rightEdge;
    // Right to left, and only while labels overflow: each is pulled back to end at the limit, and
    // the next limit is 4 px before its start. The loop stops at the first label that fits, and it
    // never moves the first label.
    for (qsizetype i = labels.size() - 1; i > 0 && labels.at(i)->geometry().right() > limit; --i) {
        QLabel* label = labels.at(i);
        label->move(limit - label->width(), label->y());
        limit = label->x() - gap;
    }
}

} // namespace

TfrmMain::TfrmMain(Services& services, Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_session(new MainSession(clock, this)),
      current_set(m_session->currentSet()), current_source(m_session->currentSource()),
      archive_url(m_session->archiveUrl()), m_services(services), m_clock(clock) {
    // The window is fully built inside the constructor, so the session's settings are read before
    // the window is shown.
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

const rec_setari& TfrmMain::settings() const {
    return m_session->settings();
}

void TfrmMain::FormCreate() {
    const QString caption = QStringLiteral("Quizora %1").arg(QLatin1String(programVersion));
    m_services.setApplicationTitle(caption);
    setWindowTitle(caption);
    // A failed start is only reported. The window still builds with the settings the session
    // holds.
    if (const Result<void> started = m_session->start(m_services.tempFolder()); !started)
        m_services.message(this, started.message());

    // buildLayout attaches each view to this bridge, so the bridge must exist first. It needs the
    // server taken from the settings, so it is created after start().
    m_bridge = new PageCommandBridge(QUrl(m_session->server()), this);
    buildLayout();
    buildMenu();
    connectCommands();
    // Set commands stay disabled until the session publishes a set.
    setSetCommandsEnabled(false);

    ShowOnlineArchive();
    browserTitlu->writeHtml(joinPageLines(startPageLines()));
    // Also fixes the window's size, which depends on whether the footer panel is shown.
    showFooter(m_services.isOnline());
    centerOnScreen(this);
}

void TfrmMain::buildLayout() {
    // No maximize button, which matches the fixed size set in showFooter.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    // The font is set before any label is created, so adjustSize, bracketAround and fitRow all
    // measure with it.
    setFont(tahomaFont());
    setCentralWidget(client);

    HtmlView::Options titleOptions;
    titleOptions.scrollBars = false;
    // The vertical layout: title 8–88, main view 96–430, link row at 435, footer 456–548.
    panTitlu = grayPanel(client);
    panTitlu->setGeometry(8, 8, 730, 80);
    browserTitlu = viewInPanel(panTitlu, titleOptions);

    HtmlView::Options mainOptions;
    mainOptions.reportScriptErrors = true;
    panMain = grayPanel(client);
    panMain->setGeometry(8, 96, 730, 334);
    browser = viewInPanel(panMain, mainOptions);

    HtmlView::Options footerOptions;
    // Only the footer view leaves function keys unfiltered. Only the title view does not report
    // script errors.
    footerOptions.filterFunctionKeys = false;
    footerOptions.reportScriptErrors = true;
    panFooter = grayPanel(client);
    panFooter->setGeometry(8, 456, 730, 92);
    browserFooter = viewInPanel(panFooter, footerOptions);

    // Each view gets page commands through the bridge, and its script errors go to the session,
    // which times how long they stay shown.
    for (HtmlView* view : {browserTitlu, browser, browserFooter}) {
        m_bridge->attach(view);
        connect(view, &HtmlView::scriptError, m_session, &MainSession::showScriptError);
        connect(view, &HtmlView::webLinkClicked, this,
                [this](const QUrl& url) { m_services.openUrl(url); });
    }

    Label1 = placedLink(client, QStringLiteral("Incarca o grila din calculator"), {8, 435});
    Label3 = placedLink(client, QUrl(QLatin1String(forumWebSite)).host(), {273, 435});
    // Label3 must exist first because the bracket's padding is sized from its width. Label3's own
    // place is fixed below.
    Label2 = textLabel(client, bracketAround(Label3), {145, 435});
    Label5 = placedLink(client, QStringLiteral("Termeni si conditii"), {522, 436});
    Label4 = placedLink(client, QStringLiteral("Recomanda si altora"), {622, 436}, true);
    lblFooter = textLabel(client, QStringLiteral("Gasesti mai multe detalii despre program pe"),
                          {136, 456});
    linkFooter = placedLink(client, QUrl(m_session->server()).host(), {350, 456});
    // Label3 is left out of the row because it sits inside Label2's bracket rather than beside it.
    fitRow({Label1, Label2, Label5, Label4});
    fitRow({lblFooter, linkFooter});
    // Puts the forum link right after "(pentru instructiuni vizitati " and raises it above Label2,
    // so it covers the padding spaces and stays clickable.
    Label3->move(Label2->x() + Label2->fontMetrics().horizontalAdvance(bracketOpening),
                 Label3->y());
    Label3->raise();

    lblScriptError = new QLabel(client);
    // The strip lies over the bottom of the main panel, which ends at 430. It stays hidden until
    // there is an error text.
    lblScriptError->setGeometry(9, 410, 728, 19);
    lblScriptError->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: maroon; border-top: 1px solid gray; "
                       "padding-left: 4px; }"));
    lblScriptError->hide();
}

void TfrmMain::buildMenu() {
    QMenu* fisiere = menuBar()->addMenu(QStringLiteral("Fisiere"));
    mnFisiereIncarca = fisiere->addAction(QStringLiteral("Incarca grile din calculator"));
    mnFisiereIncarca->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    mnFisiereDownload = fisiere->addAction(QStringLiteral("Cauta grile in arhiva online"));
    mnFisiereDownload->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    fisiere->addSeparator();
    mnFisiereIesire = fisiere->addAction(QStringLiteral("Iesire"));
    mnFisiereIesire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+X")));

    // The export items are hidden: they belong to the window, not to the menu,
    // so that only their shortcuts reach them (a hidden menu item in Qt would
    // also lose its shortcut and its enabled state).
    mnFisiereExportInvatare = new QAction(QStringLiteral("Exporta pentru invatare"), this);
    // Both export actions are added to the window with addAction below. Without that their
    // shortcuts would not fire.
    mnFisiereExportInvatare->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+O")));
    mnFisiereExportTestare = new QAction(QStringLiteral("Exporta pentru testare"), this);
    mnFisiereExportTestare->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    addAction(mnFisiereExportInvatare);
    addAction(mnFisiereExportTestare);

    // Kept as a member because setSetCommandsEnabled enables and disables the whole menu.
    mnActivitati = menuBar()->addMenu(QStringLiteral("Activitati"));
    mnActivitatiInvata = mnActivitati->addAction(QStringLiteral("Invata"));
    mnActivitatiTesteaza = mnActivitati->addAction(QStringLiteral("Testeaza-te"));
    mnActivitatiSimuleazaExamen = mnActivitati->addAction(QStringLiteral("Simuleaza examen"));
    mnActivitatiIstoric = mnActivitati->addAction(QStringLiteral("Istoric rezultate"));

    QMenu* optiuni = menuBar()->addMenu(QStringLiteral("Optiuni"));
    mnOptiuniModifica = optiuni->addAction(QStringLiteral("Modifica Optiuni"));

    QMenu* recreatie = menuBar()->addMenu(QStringLiteral("Recreatie"));
    mnTetris = recreatie->addAction(QStringLiteral("Joaca Tetris"));

    QMenu* ajutor = menuBar()->addMenu(QStringLiteral("Ajutor"));
    mnAjutorActualizare = ajutor->addAction(QStringLiteral("Actualizare"));
    ajutor->addSeparator();
    mnAjutorHomePage = ajutor->addAction(QStringLiteral("Pagina web"));
    mnAjutorForum = ajutor->addAction(QStringLiteral("Forum"));
    mnAjutorTrimiteSugestie = ajutor->addAction(QStringLiteral("Trimite o sugestie"));
    mnAjutorIntrebariFrecvente = ajutor->addAction(QStringLiteral("Intrebari frecvente"));
    mnAjutorTermeniConditii = ajutor->addAction(QStringLiteral("Termeni si conditii"));
    ajutor->addSeparator();
    mnAjutorDespre = ajutor->addAction(QStringLiteral("Despre..."));
}

void TfrmMain::connectCommands() {
    connect(mnFisiereIncarca, &QAction::triggered, this, &TfrmMain::LoadFromComputer);
    connect(mnFisiereDownload, &QAction::triggered, this, &TfrmMain::ShowOnlineArchive);
    connect(mnFisiereExportInvatare, &QAction::triggered, this,
            &TfrmMain::mnFisiereExportInvatareClick);
    connect(mnFisiereExportTestare, &QAction::triggered, this,
            &TfrmMain::mnFisiereExportTestareClick);
    connect(mnFisiereIesire, &QAction::triggered, this, &TfrmMain::close);
    connect(mnActivitatiInvata, &QAction::triggered, this, &TfrmMain::OpenLearning);
    connect(mnActivitatiTesteaza, &QAction::triggered, this, &TfrmMain::OpenSelfTest);
    connect(mnActivitatiSimuleazaExamen, &QAction::triggered, this, &TfrmMain::OpenExam);
    connect(mnActivitatiIstoric, &QAction::triggered, this,
            [this] { openWindow(Window::History); });
    connect(mnOptiuniModifica, &QAction::triggered, this,
            [this] { openOptions(TfrmOptiuni::tabInvatare); });
    connect(mnTetris, &QAction::triggered, this, [this] { openWindow(Window::Game); });
    connect(mnAjutorActualizare, &QAction::triggered, this, [this] { openWindow(Window::Update); });
    // The paths are string literals, so the QLatin1String each lambda captures stays valid for the
    // window's life.
    for (const auto& [action, path] : {std::pair{mnAjutorHomePage, "/"},
                                       {mnAjutorForum, "/forum"},
                                       {mnAjutorTrimiteSugestie, "/contact"},
                                       {mnAjutorIntrebariFrecvente, "/ajutor"},
                                       {mnAjutorTermeniConditii, "/termeni-si-conditii"}}) {
        connect(action, &QAction::triggered, this,
                [this, path = QLatin1String(path)] { openSitePage(path); });
    }
    connect(mnAjutorDespre, &QAction::triggered, this, [this] {
        // A modal dialog on the stack, destroyed when exec returns.
        TfrmSetariDespre about(m_services, m_clock, this);
        about.exec();
    });

    connect(Label1, &QLabel::linkActivated, this, &TfrmMain::LoadFromComputer);
    connect(Label3, &QLabel::linkActivated, this,
            [this] { m_services.openUrl(QUrl(QLatin1String(forumWebSite))); });
    connect(Label5, &QLabel::linkActivated, this,
            [this] { openSitePage(QStringLiteral("/termeni-si-conditii")); });
    connect(Label4, &QLabel::linkActivated, this,
            [this] { openSitePage(QStringLiteral("/recomanda")); });
    connect(linkFooter, &QLabel::linkActivated, this,
            [this] { openSitePage(QStringLiteral("/")); });

    // Publishing a set both shows its page and enables the set commands.
    connect(m_session, &MainSession::setPublished, this, [this](const rec_grila& set) {
        ShowLoadedSetPage(set);
        setSetCommandsEnabled(true);
    });
    connect(m_session, &MainSession::loadRequested, this, &TfrmMain::openLoadingWindow);
    connect(m_session, &MainSession::checkingChanged, this, &TfrmMain::showChecking);
    connect(m_session, &MainSession::scriptErrorChanged, this, &TfrmMain::showScriptError);
    connect(m_session, &MainSession::updateWanted, this, [this] { openWindow(Window::Update); });

    // Every command in the table gets a handler that routes it through runPageCommand with the
    // page's arguments.
    for (const PageCommandEntry& entry : pageCommands()) {
        m_bridge->setHandler(entry.command,
                             [this, command = entry.command](const QStringList& args) {
                                 runPageCommand(command, args);
                             });
    }
}

void TfrmMain::runPageCommand(PageCommand command, const QStringList& args) {
    switch (command) {
    case PageCommand::Load:
        return LoadFromComputer();
    case PageCommand::Online:
        return ShowOnlineArchive();
    case PageCommand::Download:
        // args.at(0) is the set's address. A non-empty args.at(1) is stored as the session's
        // archive address before the download starts.
        if (!args.at(1).isEmpty())
            m_session->setArchiveUrl(args.at(1));
        return DownloadSet(args.at(0));
    case PageCommand::Standard:
        // The format help pages are chosen by index: 0 for the standard, then 1 and 2 for the
        // examples.
        return openFormatHelp(0);
    case PageCommand::Exemplu1:
        return openFormatHelp(1);
    case PageCommand::Exemplu2:
        return openFormatHelp(2);
    case PageCommand::Invatare:
        return OpenLearning();
    case PageCommand::Testare:
        return OpenSelfTest();
    case PageCommand::Examen:
        return OpenExam();
    case PageCommand::Export:
        return OpenExport();
    case PageCommand::OptiuniInvatare:
        return openOptions(TfrmOptiuni::tabInvatare);
    case PageCommand::OptiuniTestare:
        return openOptions(TfrmOptiuni::tabTestare);
    case PageCommand::OptiuniExamen:
        return openOptions(TfrmOptiuni::tabExamen);
    }
}

void TfrmMain::setSetCommandsEnabled(bool enabled) {
    mnFisiereExportInvatare->setEnabled(enabled);
    mnFisiereExportTestare->setEnabled(enabled);
    mnActivitati->setEnabled(enabled);
    // The menu and its menu-bar action are both switched, so the entry in the bar greys out along
    // with the menu's contents.
    mnActivitati->menuAction()->setEnabled(enabled);
}

void TfrmMain::showFooter(bool online) {
    // Online shows the news panel and loads the news page. Offline shows only the text line and
    // the link to the server.
    lblFooter->setVisible(!online);
    linkFooter->setVisible(!online);
    panFooter->setVisible(online);
    browserFooter->setVisible(online);
    if (online)
        browserFooter->load(QUrl(newsPageUrl(m_session->server(), settings().ClientId)));
    centralWidget()->setFixedSize(clientWidth, online ? onlineHeight : offlineHeight);
    // Fixed border: the window keeps the size of its client area and menu.
    setFixedSize(sizeHint());
}

void TfrmMain::setWindowFactory(Window window, WindowFactory factory) {
    m_factories[window] = std::move(factory);
}

void TfrmMain::openWindow(Window window) {
    // A page command can ask for an activity before any set is loaded.
    const bool activity = isActivity(window);
    // Checked before the factory lookup, so an activity without a set gets the no-set message even
    // when no factory is registered.
    if (activity && !m_session->hasLoadedSet()) {
        m_services.message(this, MainSession::noSetText());
        return;
    }
    const auto found = m_factories.find(window);
    // A missing entry and an empty function are both treated as not available.
    if (found == m_factories.end() || !found->second) {
        m_services.message(this, notAvailableText);
        return;
    }
    // A window may refuse to open (with a message over the main window).
    const std::unique_ptr<QDialog> dialog = found->second(*this);
    // A null dialog means the factory refused to open the window. The main window stays shown.
    if (!dialog)
        return;
    // An activity takes the main window's place; the main window comes back
    // however the activity ends.
    if (activity)
        hide();
    // The guard runs when this function returns, after exec ends.
    const auto showAgain = qScopeGuard([this, activity] {
        if (activity)
            show();
    });
    dialog->exec();
}

void TfrmMain::OpenLearning() {
    openWindow(Window::Learning);
}

void TfrmMain::OpenSelfTest() {
    openWindow(Window::SelfTest);
}

void TfrmMain::OpenExam() {
    openWindow(Window::Exam);
}

void TfrmMain::OpenExport() {
    openWindow(Window::Export);
}

void TfrmMain::openOptions(int tab) {
    // The int tab is converted to TfrmOptiuni::Tab. The dialog edits the session's settings record
    // in place.
    TfrmOptiuni options(m_services, m_session->settings(), TfrmOptiuni::Tab(tab), this);
    options.exec();
}

void TfrmMain::openFormatHelp(int page) {
    TfrmHelpExemple help(TfrmHelpExemple::Page(page), this);
    help.exec();
}

void TfrmMain::ShowOnlineArchive() {
    // Loads whatever archive_url holds when the command runs.
    browser->load(QUrl(archive_url));
}

void TfrmMain::DownloadSet(const QString& url) {
    if (const Result<void> checked = m_session->downloadSet(url); !checked)
        m_services.message(this, checked.message());
}

void TfrmMain::showChecking(bool checking) {
    // The busy cursor lives exactly as long as the session's download check, from the true signal
    // to the false one.
    if (checking)
        m_busy = std::make_unique<BusyCursor>();
    else
        m_busy.reset();
}

void TfrmMain::LoadFromComputer() {
    FileDialogRequest request;
    request.filter = kTextFilesFilter;
    request.defaultSuffix = QStringLiteral("txt");
    // A cancelled dialog gives an empty path, which the session treats as no load and no error.
    const QString path = m_services.openFile(this, request);
    if (const Result<void> asked = m_session->loadFromComputer(path); !asked)
        m_services.message(this, asked.message());
}

void TfrmMain::openLoadingWindow(const QString& source) {
    // The loading window is modal and lives on the stack, so publishSet is connected only while it
    // runs. run() returns after it closes.
    TfrmLoading loading(m_services, m_clock, source, this);
    connect(&loading, &TfrmLoading::setLoaded, this, &TfrmMain::publishSet);
    loading.run();
}

void TfrmMain::publishSet(const rec_grila& set) {
    m_session->publishSet(set);
}

void TfrmMain::ShowLoadedSetPage(const rec_grila& set) {
    browser->writeCommandPage([this, &set](const QString& commandToken) {
        // The exam size and answer points are read from the current settings each time the page is
        // built.
        return joinPageLines(loadedSetPageLines(set, settings().ExamenNumarIntrebari,
                                                settings().ExamenValoareRaspuns, commandToken));
    });
}

void TfrmMain::mnFisiereExportInvatareClick() {
    exportToFile(ExportKind::Learning);
}

void TfrmMain::mnFisiereExportTestareClick() {
    exportToFile(ExportKind::Testing);
}

void TfrmMain::exportToFile(ExportKind kind) {
    if (!m_session->hasLoadedSet()) {
        m_services.message(this, MainSession::noSetText());
        return;
    }
    FileDialogRequest request;
    // The proposed name is built from the set's name and the export kind.
    request.fileName = proposedFileName(current_set.name, kind);
    request.filter = kHtmlFilesFilter;
    request.defaultSuffix = QStringLiteral("html");
    const QString path = m_services.saveFile(this, request);
    // A cancelled save dialog returns an empty path and nothing is written.
    if (path.isEmpty())
        return;
    if (const Result<void> written = m_session->exportToFile(kind, path); !written) {
        m_services.message(this, written.message());
        return;
    }
    // The confirmation shows the full path after two CR LF line breaks.
    m_services.message(this, QStringLiteral("A fost salvat fisierul: \r\n\r\n") + path);
}

void TfrmMain::openSitePage(const QString& path) {
    // The server address has no trailing "/", so paths start with one: "/forum" gives the server
    // followed by "/forum".
    m_services.openUrl(QUrl(m_session->server() + path));
}

void TfrmMain::showScriptError(const QString& text) {
    // An empty text from the session means the shown error has expired or was cleared.
    if (text.isEmpty()) {
        lblScriptError->hide();
        return;
    }
    lblScriptError->setText(text);
    lblScriptError->setToolTip(text);
    lblScriptError->show();
    // Raised so the strip stays above the main view it overlaps.
    lblScriptError->raise();
}

void TfrmMain::setUpdateCheck(std::function<bool()> check) {
    // Only forwards to the session, which runs the check once, from its start timer.
    m_session->setUpdateCheck(std::move(check));
}
