// SPDX-License-Identifier: GPL-3.0-or-later
#include "learningwindow.h"

#include "htmlview.h"
#include "search.h"
#include "services.h"
#include "text.h"
#include "widgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

/// Panel and counter colour of each learning state: green, olive, maroon.
const QColor stateColours[learningStateCount] = {QColor(0, 128, 0), QColor(128, 128, 0),
                                                 QColor(128, 0, 0)};

// Shown above the question view, and also the starting text of the report title, which stays
// hidden until showReport replaces it with the title of a report.
const QString instructionText =
    QStringLiteral("Click pe raspunsul pe care il consideri a fi corect.");

// Every widget gets an object name through named, is placed at `place` and sized to its text once;
// labels whose text changes later either call adjustSize again (the counters) or get a minimum
// width (the count and title labels).
QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint place) {
    auto* created = named(new QLabel(text, parent), name);
    created->move(place);
    created->adjustSize();
    return created;
}

// Starts from label, then sets a bold 13-pixel Arial font; adjustSize runs a second time because
// the first size was measured with the window's font.
QLabel* arialLabel(QWidget* parent, const char* name, const QString& text, QPoint place) {
    QLabel* created = label(parent, name, text, place);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    arial.setBold(true);
    created->setFont(arial);
    created->adjustSize();
    return created;
}

// Geometry is fixed by `place`; without a hint the tooltip stays empty.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                    const QString& hint = {}) {
    auto* created = named(new QPushButton(caption, parent), name);
    created->setGeometry(place);
    created->setToolTip(hint);
    // Enter in the search box must not press a button of the window.
    created->setAutoDefault(false);
    return created;
}

// Every check box starts checked, so the first search covers all three states, question texts and
// both kinds of answers, matches the exact text and marks what it finds.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, QPoint place) {
    auto* created = named(new QCheckBox(caption, parent), name);
    created->setChecked(true);
    created->move(place);
    created->adjustSize();
    return created;
}

/// A bold, underlined label in a state's colour that opens a report.
QLabel* reportLink(QWidget* parent, const char* name, const QString& text, QPoint place,
                   int state) {
    // `state` indexes stateColours, so it must be 0 to 2. The label does not react to clicks by
    // itself: connectCommands installs the window's event filter on it, and eventFilter opens the
    // report of the matching state.
    QLabel* created = label(parent, name, text, place);
    QFont font = created->font();
    font.setBold(true);
    font.setUnderline(true);
    created->setFont(font);
    QPalette palette = created->palette();
    palette.setColor(QPalette::WindowText, stateColours[state]);
    created->setPalette(palette);
    created->setCursor(Qt::PointingHandCursor);
    created->adjustSize();
    return created;
}

HtmlView* view(QWidget* parent, const char* name, const QRect& place,
               const HtmlView::Options& options) {
    auto* created = named(new HtmlView(options, parent), name);
    created->setGeometry(place);
    return created;
}

// Ctrl+C is kept only where text can be selected, which among the views built here is the search
// view alone; only the statistics view is built without scroll bars.
HtmlView::Options pageOptions(bool textSelection, bool scrollBars = true) {
    HtmlView::Options options;
    options.textSelection = textSelection;
    options.keepCtrlC = textSelection;
    options.scrollBars = scrollBars;
    return options;
}

/// The navigation buttons, left to right, with the command each runs.
struct NavigationButton {
    // A pointer to the window's member, so one table both creates the buttons (buildNavigation
    // assigns through it) and wires them (connectCommands reads it back).
    QPushButton* TfrmInvatare::*button;
    const char* name;
    const char* caption;
    const char* hint;
    // The session command the button runs, called on the window's session.
    void (LearningSession::*command)();
};

// The order here is the left-to-right order on screen: buildNavigation places item i at x = 16 +
// 44 * i, so the fourth button ">" sits at 148.
const NavigationButton navigationButtons[] = {
    {&TfrmInvatare::butGoFirst, "butGoFirst", "|<<", "Prima intrebare", &LearningSession::goFirst},
    {&TfrmInvatare::butGoPreviousFast, "butGoPreviousFast", "<<", "Inapoi cu 10 intrebari",
     &LearningSession::goPreviousFast},
    {&TfrmInvatare::butGoPrevious, "butGoPrevious", "<", "Intrebarea precedenta",
     &LearningSession::goPrevious},
    {&TfrmInvatare::butGoNext, "butGoNext", ">", "Intrebarea urmatoare", &LearningSession::goNext},
    {&TfrmInvatare::butGoNextFast, "butGoNextFast", ">>", "Inainte cu 10 intrebari",
     &LearningSession::goNextFast},
    {&TfrmInvatare::butGoLast, "butGoLast", ">>|", "Ultima intrebare", &LearningSession::goLast},
};

} // namespace

// Takes ownership of `session`; FormCreate builds and wires every widget before the constructor
// returns. The window flags give a fixed-size dialog with a title, system menu and close button
// only.
TfrmInvatare::TfrmInvatare(Services& services, std::unique_ptr<LearningSession> session,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services), m_session(std::move(session)) {
    FormCreate();
}

// The session made here gets its own copy of the set and no history store, so no stored progress
// is offered or kept.
TfrmInvatare::TfrmInvatare(Services& services, const rec_setari& settings, const rec_grila& set,
                           QWidget* parent)
    : TfrmInvatare(services, std::make_unique<LearningSession>(CopySet(set), settings), parent) {}

TfrmInvatare::~TfrmInvatare() = default;

// The tabs are built before connectCommands, which connects their widgets. offerStoredProgress
// runs before the progress range, counters and first question are read from the session, so
// whatever it takes back is what appears first.
void TfrmInvatare::FormCreate() {
    setWindowTitle(QStringLiteral("Invata"));
    setFixedSize(842, 642);
    setFont(tahomaFont());

    pagina = named(new QTabWidget(this), "pagina");
    pagina->setGeometry(16, 16, 809, 608);
    buildQuestionTab();
    buildSearchTab();
    buildReportTab();
    buildStatisticsTab();
    buildPopup();
    connectCommands();
    offerStoredProgress();
    connectSession();

    // The question tab is brought forward, then the progress range, counters and first page are
    // filled in from the session's state.
    pagina->setCurrentWidget(tabIntrebari);
    progresBar->setRange(m_session->progressMinimum(), m_session->progressMaximum());
    updateCounters();
    showQuestion();
    // The statistics of a large set take a moment and their page competes with
    // the first question for the HTML engine: they wait until that question
    // has loaded, or until their tab is shown, whichever comes first.
    connect(browserQuestion, &QWebEngineView::loadFinished, m_session.get(),
            &LearningSession::makeStatistics, Qt::SingleShotConnection);
    // makeStatistics itself ignores every call after the first, so switching to the statistics tab
    // again costs nothing.
    connect(pagina, &QTabWidget::currentChanged, m_session.get(), [this] {
        if (pagina->currentWidget() == tabStatistica)
            m_session->makeStatistics();
    });
}

// The question is asked over the window's parent with "Da" and "Nu" buttons; a true answer from
// askWith takes the stored progress back. However the dialog finishes, its finished signal stores
// the progress.
void TfrmInvatare::offerStoredProgress() {
    m_session->offerStoredProgress([this](const QString& question) {
        return m_services.askWith(parentWidget(), question, QStringLiteral("Da"),
                                  QStringLiteral("Nu"));
    });
    connect(this, &QDialog::finished, m_session.get(), &LearningSession::storeProgress);
}

// pageChanged reloads the whole question page, while statesChanged only recolours the panel,
// checks the state button and refreshes the counters and progress bar. qOverload selects the
// writeHtml taking a QString for the finished statistics page.
void TfrmInvatare::connectSession() {
    connect(m_session.get(), &LearningSession::pageChanged, this, &TfrmInvatare::showQuestion);
    connect(m_session.get(), &LearningSession::statesChanged, this, [this] {
        showState();
        updateCounters();
    });
    connect(m_session.get(), &LearningSession::statisticsReady, browserStatistica,
            qOverload<const QString&>(&HtmlView::writeHtml));
}

// panColor is a frame filled with the current state's colour; the view sits 6 pixels inside it on
// each side (769 - 757 = 12, 404 - 392 = 12), leaving a coloured border.
void TfrmInvatare::buildQuestionTab() {
    tabIntrebari = named(new QWidget, "tabIntrebari");
    pagina->addTab(tabIntrebari, QStringLiteral("Intrebari/Navigare"));
    lblInstructaj = arialLabel(tabIntrebari, "lblInstructaj", instructionText, {16, 10});

    panColor = named(new QFrame(tabIntrebari), "panColor");
    panColor->setGeometry(16, 32, 769, 404);
    panColor->setAutoFillBackground(true);
    browserQuestion = view(panColor, "browserQuestion", {6, 6, 757, 392}, pageOptions(false));
    // Clicks reach the page, but Tab passes it by.
    browserQuestion->setFocusPolicy(Qt::ClickFocus);

    buildNavigation(tabIntrebari);
    buildStateButtons(tabIntrebari);
}

void TfrmInvatare::buildNavigation(QWidget* tab) {
    constexpr int top = 452;
    // `i` counts the buttons as the loop goes, giving each its slot 44 pixels to the right of the
    // previous one.
    for (int i = 0; const NavigationButton& item : navigationButtons) {
        this->*item.button = button(tab, item.name, QLatin1String(item.caption),
                                    {16 + 44 * i++, top, 40, 25}, QLatin1String(item.hint));
    }

    lblTipRaspuns = label(tab, "lblTipRaspuns",
                          QStringLiteral("Arata raspunsul corect la incarcarea intrebarilor:"),
                          {470, top - 14});
    lstTipRaspuns = named(new QComboBox(tab), "lstTipRaspuns");
    lstTipRaspuns->addItems(
        {QStringLiteral("Niciodata"), QStringLiteral("Doar pentru intrebarile la care am raspuns"),
         QStringLiteral("Doar pentru intrebarile asimilate"), QStringLiteral("Intotdeauna")});
    // The combo's index is the RevealPolicy value, so its four items must stay in the enum's
    // order.
    lstTipRaspuns->setCurrentIndex(m_session->revealPolicy());
    lstTipRaspuns->setGeometry(470, top + 2, 315, 23);
}

// Each array is indexed by state. Columns start at 16 + state * 136, that is 16, 152 and 288, with
// the F-key label above each button and its counter below.
void TfrmInvatare::buildStateButtons(QWidget* tab) {
    constexpr int top = 508;
    const char* names[] = {"but0", "but1", "but2"};
    const QString captions[] = {QStringLiteral("ASIMILATA"), QStringLiteral("DE REVIZUIT"),
                                QStringLiteral("NEASIMILATA")};
    const char* keyNames[] = {"lblF1", "lblF2", "lblF3"};
    const char* counterNames[] = {"txtRaspunsuriCorecte", "txtRaspunsuriIntermediare",
                                  "txtRaspunsuriGresite"};
    // Button ids equal the states, so m_stateButtons->button(state) finds a state's button; the
    // group is exclusive, so checking one unchecks the others.
    m_stateButtons = new QButtonGroup(this);
    m_stateButtons->setExclusive(true);
    QList<QPushButton*> buttons;
    for (int state = 0; state < learningStateCount; ++state) {
        const int left = 16 + state * 136;
        QLabel* key =
            label(tab, keyNames[state], QStringLiteral("F%1").arg(state + 1), {left, top - 16});
        key->setStyleSheet(QStringLiteral("color: gray;"));
        QPushButton* stateButton = button(tab, names[state], captions[state], {left, top, 126, 28});
        stateButton->setCheckable(true);
        m_stateButtons->addButton(stateButton, state);
        buttons << stateButton;
        // Counters start at counterText(0); updateCounters writes the real counts once FormCreate
        // calls it.
        m_counterLabels << reportLink(tab, counterNames[state], counterText(0), {left, top + 34},
                                      state);
    }
    but0 = buttons.at(stAsimilata);
    but1 = buttons.at(stDeRevizuit);
    but2 = buttons.at(stNeasimilata);
    // NEASIMILATA starts checked, matching a session whose every question starts not assimilated.
    but2->setChecked(true);
    txtRaspunsuriCorecte = m_counterLabels.at(stAsimilata);
    txtRaspunsuriIntermediare = m_counterLabels.at(stDeRevizuit);
    txtRaspunsuriGresite = m_counterLabels.at(stNeasimilata);

    progresBar = named(new QProgressBar(tab), "progresBar");
    progresBar->setGeometry(440, top + 4, 345, 20);
    progresBar->setTextVisible(false);
    // A yellow fill, the look of a paused progress bar.
    progresBar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; }"
                                             "QProgressBar::chunk { background-color: #e0c000; }"));
}

// The result view and count label stay hidden until the first search, and the clear button stays
// disabled until a search finds something.
void TfrmInvatare::buildSearchTab() {
    tabCautare = named(new QWidget, "tabCautare");
    pagina->addTab(tabCautare, QStringLiteral("Cautari"));
    QWidget* tab = tabCautare;
    Label3 = label(tab, "Label3", QStringLiteral("Cauta text in setul grila:"), {16, 12});
    txtCauta = named(new QLineEdit(tab), "txtCauta");
    txtCauta->setGeometry(16, 30, 545, 23);
    butCauta = button(tab, "butCauta", QStringLiteral("Cauta"), {570, 29, 100, 25});
    butRaportGoleste =
        button(tab, "butRaportGoleste", QStringLiteral("Goleste"), {685, 29, 100, 25});
    butRaportGoleste->setEnabled(false);

    Label9 = label(tab, "Label9", QStringLiteral("Cauta in:"), {16, 66});
    chkRaportCautaAsimilate =
        checkBox(tab, "chkRaportCautaAsimilate", QStringLiteral("Intrebarile asimilate"), {90, 64});
    chkRaportCautaRevizuit = checkBox(tab, "chkRaportCautaRevizuit",
                                      QStringLiteral("Intrebarile de revizuit"), {300, 64});
    chkRaportCautaNeasimilate = checkBox(tab, "chkRaportCautaNeasimilate",
                                         QStringLiteral("Intrebarile neasimilate"), {510, 64});
    Label7 = label(tab, "Label7", QStringLiteral("Cauta in:"), {16, 90});
    chkRaportCautaIntrebari =
        checkBox(tab, "chkRaportCautaIntrebari", QStringLiteral("Textul intrebarilor"), {90, 88});
    chkRaportCautaRaspunsuriCorecte = checkBox(tab, "chkRaportCautaRaspunsuriCorecte",
                                               QStringLiteral("Raspunsurile corecte"), {300, 88});
    chkRaportCautaRaspunsuriIncorecte =
        checkBox(tab, "chkRaportCautaRaspunsuriIncorecte", QStringLiteral("Raspunsurile incorecte"),
                 {510, 88});
    Label8 = label(tab, "Label8", QStringLiteral("Optiuni:"), {16, 114});
    chkRaportCautaIntreg =
        checkBox(tab, "chkRaportCautaIntreg", QStringLiteral("Cauta textul exact"), {90, 112});
    chkRaportEvidentiaza = checkBox(tab, "chkRaportEvidentiaza",
                                    QStringLiteral("Evidentiaza aparitiile gasite"), {300, 112});

    browserCautare = view(tab, "browserCautare", {16, 142, 769, 400}, pageOptions(true));
    browserCautare->hide();
    lblCautareNumar =
        label(tab, "lblCautareNumar", QStringLiteral("Nu s-a cautat nimic."), {16, 550});
    lblCautareNumar->setMinimumWidth(400);
    lblCautareNumar->hide();
}

void TfrmInvatare::buildReportTab() {
    tabRaport = named(new QWidget, "tabRaport");
    pagina->addTab(tabRaport, QStringLiteral("Raport"));
    QWidget* tab = tabRaport;
    lblRaportAsimilate = reportLink(tab, "lblRaportAsimilate",
                                    QStringLiteral("Lista intrebarilor asimilate"), {16, 12}, 0);
    lblRaportRevizuit = reportLink(tab, "lblRaportRevizuit",
                                   QStringLiteral("Lista intrebarilor de rezivuit"), {260, 12}, 1);
    lblRaportNeasimilate =
        reportLink(tab, "lblRaportNeasimilate", QStringLiteral("Lista intrebarilor neasimilate"),
                   {504, 12}, 2);
    // Kept in state order, so eventFilter can map a clicked label to its state by position, just
    // as with m_counterLabels.
    m_reportLabels = {lblRaportAsimilate, lblRaportRevizuit, lblRaportNeasimilate};

    lblRaportTitlu = arialLabel(tab, "lblRaportTitlu", instructionText, {16, 44});
    lblRaportTitlu->setMinimumWidth(500);
    lblRaportTitlu->hide();
    browserRaport = view(tab, "browserRaport", {16, 68, 769, 474}, pageOptions(false));
    browserRaport->hide();
    lblRaportNumar = label(tab, "lblRaportNumar", QStringLiteral("Raportul este gol."), {16, 550});
    lblRaportNumar->setMinimumWidth(400);
    lblRaportNumar->hide();
}

// The statistics page is written into this view only when the session emits statisticsReady.
void TfrmInvatare::buildStatisticsTab() {
    tabStatistica = named(new QWidget, "tabStatistica");
    pagina->addTab(tabStatistica, QStringLiteral("Date statistice"));
    browserStatistica =
        view(tabStatistica, "browserStatistica", {8, 8, 785, 560}, pageOptions(false, false));
}

void TfrmInvatare::buildPopup() {
    popup = named(new QMenu(this), "popup");
    // Each action goes both into the context menu and onto the dialog itself through addAction, so
    // its shortcut works without the menu being open.
    const auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* action = popup->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // The shortcuts act anywhere in the window, the question view included.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    xAsimilata1 = item("xAsimilata1", QStringLiteral("Asimilata"), Qt::Key_F1);
    xDeRezivuit1 = item("xDeRezivuit1", QStringLiteral("De Rezivuit"), Qt::Key_F2);
    xIncaNeasimilata1 = item("xIncaNeasimilata1", QStringLiteral("Inca Neasimilata"), Qt::Key_F3);
    popup->addSeparator()->setObjectName(QStringLiteral("N1"));
    GoFirst1 = item("GoFirst1", QStringLiteral("Mergi la prima"), Qt::CTRL | Qt::Key_Left);
    Mergiinapoi101 =
        item("Mergiinapoi101", QStringLiteral("Mergi inapoi 10"), Qt::ALT | Qt::Key_Left);
    GoPrevious1 = item("GoPrevious1", QStringLiteral("Mergi la precedenta"), Qt::Key_Left);
    GoNext1 = item("GoNext1", QStringLiteral("Mergi la urmatoarea"), Qt::Key_Right);
    Mergiinainte101 =
        item("Mergiinainte101", QStringLiteral("Mergi inainte 10"), Qt::ALT | Qt::Key_Right);
    GoLast1 = item("GoLast1", QStringLiteral("Mergi la ultima"), Qt::CTRL | Qt::Key_Right);

    // A right click anywhere in the window opens the popup at the pointer, mapped from window to
    // screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& place) { popup->popup(mapToGlobal(place)); });
}

// Every navigation command runs from one place, the button's clicked signal: the menu actions and
// their shortcuts only click the matching button.
void TfrmInvatare::connectCommands() {
    for (const NavigationButton& item : navigationButtons) {
        // The session is the connection's context, so the connection ends when the session is
        // destroyed.
        connect(this->*item.button, &QPushButton::clicked, m_session.get(),
                [this, command = item.command] { (m_session.get()->*command)(); });
    }
    const std::pair<QAction*, QPushButton*> menuClicks[] = {
        {GoFirst1, butGoFirst}, {Mergiinapoi101, butGoPreviousFast}, {GoPrevious1, butGoPrevious},
        {GoNext1, butGoNext},   {Mergiinainte101, butGoNextFast},    {GoLast1, butGoLast}};
    for (const auto& [action, target] : menuClicks)
        connect(action, &QAction::triggered, target, &QPushButton::click);

    // The state keys press their button and run its click.
    const QAction* stateKeys[] = {xAsimilata1, xDeRezivuit1, xIncaNeasimilata1};
    for (int state = 0; state < learningStateCount; ++state) {
        QAbstractButton* stateButton = m_stateButtons->button(state);
        // Clicking a checkable button in the exclusive group checks it, and the state key clicks
        // it too, so key and button take the same path to setState.
        connect(stateButton, &QAbstractButton::clicked, m_session.get(),
                [this, state] { m_session->setState(LearningState(state)); });
        connect(stateKeys[state], &QAction::triggered, stateButton, &QAbstractButton::click);
    }

    // The combo's index is cast straight to a RevealPolicy; setRevealPolicy decides what the new
    // policy changes on screen.
    connect(lstTipRaspuns, &QComboBox::currentIndexChanged, m_session.get(),
            [this](int index) { m_session->setRevealPolicy(RevealPolicy(index)); });
    // The session's bool result is not used here; a rejected index simply changes nothing.
    connect(browserQuestion, &HtmlView::answerClicked, m_session.get(),
            &LearningSession::answerClicked);
    // Links clicked in any of the four views open through the services instead of inside the view.
    for (HtmlView* shown : {browserQuestion, browserCautare, browserRaport, browserStatistica})
        connect(shown, &HtmlView::webLinkClicked, this,
                [this](const QUrl& url) { m_services.openUrl(url); });
    // Answer keys are added for the set's answer count, tied to the question view and the
    // instruction label.
    addAnswerKeys(this, browserQuestion, lblInstructaj, m_session->set().answer_count);

    connect(butCauta, &QPushButton::clicked, this, [this] { search(txtCauta->text()); });
    // Return in the search box clicks the search button, so both run the same search.
    connect(txtCauta, &QLineEdit::returnPressed, butCauta, &QPushButton::click);
    connect(butRaportGoleste, &QPushButton::clicked, this, &TfrmInvatare::butRaportGolesteClick);
    // The window filters events of the three counters and the three report links, which
    // eventFilter turns into reports.
    for (QLabel* link : m_counterLabels + m_reportLabels)
        link->installEventFilter(this);
}

// Only a left-button release on one of those six labels opens a report, and returning true
// consumes it; every other event goes on to QDialog.
bool TfrmInvatare::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int state = 0; state < learningStateCount; ++state) {
            // A counter and a report link of the same state sit at the same index in their lists,
            // so either opens that state's report.
            if (watched == m_counterLabels.at(state) || watched == m_reportLabels.at(state)) {
                showReport(state);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInvatare::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window and lose everything learned in it; it
    // closes only by its close button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// For an empty set the session reports not assimilated, so `state` always indexes the colours and
// buttons within range. Checking the state's button unchecks the others through the exclusive
// group.
void TfrmInvatare::showState() {
    const LearningState state = m_session->currentState();
    QPalette palette = panColor->palette();
    palette.setColor(QPalette::Window, stateColours[state]);
    panColor->setPalette(palette);
    // update repaints the frame with the palette just set.
    panColor->update();
    m_stateButtons->button(state)->setChecked(true);
}

// Counter texts change width with their numbers, so each label is resized after its text is set.
void TfrmInvatare::updateCounters() {
    for (int state = 0; state < learningStateCount; ++state) {
        m_counterLabels.at(state)->setText(counterText(m_session->count(state)));
        m_counterLabels.at(state)->adjustSize();
    }
    progresBar->setValue(m_session->progressValue());
}

// With no question under the current index, as in an empty set, the view is left as it is.
void TfrmInvatare::showQuestion() {
    if (m_session->current() >= m_session->questionCount())
        return;
    showState();
    // The view asks for the page with its own answer token; the session builds it under its
    // current policy.
    browserQuestion->writeAnswerPage(
        [this](const QString& answerToken) { return m_session->currentPage(answerToken); });
}

// The three state flags are listed in state order: assimilated, to be reviewed, not assimilated.
SearchOptions TfrmInvatare::searchOptions() const {
    SearchOptions options;
    options.states = {chkRaportCautaAsimilate->isChecked(), chkRaportCautaRevizuit->isChecked(),
                      chkRaportCautaNeasimilate->isChecked()};
    options.questionTexts = chkRaportCautaIntrebari->isChecked();
    options.correctAnswers = chkRaportCautaRaspunsuriCorecte->isChecked();
    options.wrongAnswers = chkRaportCautaRaspunsuriIncorecte->isChecked();
    options.exactText = chkRaportCautaIntreg->isChecked();
    options.markFound = chkRaportEvidentiaza->isChecked();
    return options;
}

// The view and count label are shown from the first search on, and the search tab is brought
// forward. The box gets the trimmed text back, selected, so typing again replaces it; clearing is
// possible only when something was found.
void TfrmInvatare::search(const QString& text) {
    browserCautare->show();
    lblCautareNumar->show();
    const QuestionList found = m_session->search(text, searchOptions());
    browserCautare->writeHtml(found.html);
    pagina->setCurrentWidget(tabCautare);
    txtCauta->setText(Trim(text));
    txtCauta->setFocus();
    txtCauta->selectAll();
    butRaportGoleste->setEnabled(!found.questions.isEmpty());
    lblCautareNumar->setText(searchCountText(found.questions.size()));
}

// Only the results and their count are cleared; the search text and the check boxes stay as they
// are.
void TfrmInvatare::butRaportGolesteClick() {
    lblCautareNumar->setText(QStringLiteral("Raportul este gol."));
    butRaportGoleste->setEnabled(false);
    browserCautare->writeHtml(QString());
}

// Reached from the counters on the question tab as well as from the report tab's links, so the
// report tab is brought forward; the title, view and count label stay hidden until the first
// report.
void TfrmInvatare::showReport(int state) {
    lblRaportTitlu->show();
    browserRaport->show();
    lblRaportNumar->show();
    const QuestionList report = m_session->report(state);
    pagina->setCurrentWidget(tabRaport);
    lblRaportTitlu->setText(reportTitle(state));
    browserRaport->writeHtml(report.html);
    lblRaportNumar->setText(reportCountText(state, report.questions.size()));
}
