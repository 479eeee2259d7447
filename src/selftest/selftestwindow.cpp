// SPDX-License-Identifier: GPL-3.0-or-later
#include "selftestwindow.h"

#include "htmlview.h"
#include "services.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Client area of the window; summaryWindowHeight is the height of the whole window, frame
// included.
constexpr int clientWidth = 801;
constexpr int clientHeight = 560;
constexpr int summaryWindowHeight = 650;

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* lbl = new QLabel(text, parent);
    lbl->setGeometry(geometry);
    return lbl;
}

QLabel* boldLabel(QWidget* parent, const QRect& geometry, const QColor& colour = {}) {
    QLabel* lbl = label(parent, {}, geometry);
    QFont font = lbl->font();
    font.setBold(true);
    lbl->setFont(font);
    if (colour.isValid()) {
        QPalette palette = lbl->palette();
        palette.setColor(QPalette::WindowText, colour);
        lbl->setPalette(palette);
    }
    return lbl;
}

QFrame* panel(QWidget* parent, const QRect& geometry, QFrame::Shadow shadow = QFrame::Raised) {
    auto* pan = new QFrame(parent);
    pan->setFrameStyle(QFrame::Panel | shadow);
    pan->setGeometry(geometry);
    return pan;
}

} // namespace

TfrmTestare::TfrmTestare(Services& services, std::unique_ptr<SelfTestSession> session,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(services), m_session(std::move(session)) {
    setWindowTitle(QStringLiteral("Test"));
    setFixedSize(clientWidth, clientHeight);
    // Controls come first: createFigures sets the range of progresBar, which createControls makes.
    createControls();
    createFigures();
    // Connected before start, which emits questionShown at once, so the first question reaches
    // ShowQuestion.
    connect(m_session.get(), &SelfTestSession::questionShown, this, &TfrmTestare::ShowQuestion);
    connect(m_session.get(), &SelfTestSession::answered, this, &TfrmTestare::AnswerQuestion);
    connect(m_session.get(), &SelfTestSession::finished, this, &TfrmTestare::ShowSummary);
    m_session->start();
    // Runs after createFigures has made panDetalii, and matches its visibility to the checkbox's
    // initial state.
    chkDetaliiClick();
}

TfrmTestare::~TfrmTestare() = default;

void TfrmTestare::createControls() {
    lblInstructaj =
        label(this, QStringLiteral("Click pe raspunsul pe care il consideri a fi corect."),
              QRect(12, 4, 560, 16));
    chkDetalii = new QCheckBox(QStringLiteral("Afiseaza statistici"), this);
    chkDetalii->setGeometry(640, 2, 148, 18);
    chkDetalii->setChecked(true);
    connect(chkDetalii, &QCheckBox::clicked, this, &TfrmTestare::chkDetaliiClick);

    // The view is inset by one pixel on each side of this panel, leaving a one-pixel coloured
    // border around it.
    panColor = new QFrame(this);
    panColor->setGeometry(12, 22, 776, 430);
    panColor->setAutoFillBackground(true);
    QPalette desktop = panColor->palette();
    desktop.setColor(QPalette::Window, QColor(0x3a, 0x6e, 0xa5));
    panColor->setPalette(desktop);
    HtmlView::Options options;
    options.textSelection = false;
    browserQuestion = new HtmlView(options, panColor);
    browserQuestion->setGeometry(1, 1, 774, 428);
    // Clicks go straight to the session, which ignores a second answer to the same question.
    connect(browserQuestion, &HtmlView::answerClicked, m_session.get(), &SelfTestSession::answer);
    connect(browserQuestion, &HtmlView::webLinkClicked, this,
            [this](const QUrl& url) { m_services.openUrl(url); });
    addAnswerKeys(this, browserQuestion, lblInstructaj, run().set().answer_count);

    butInainte = new QPushButton(QStringLiteral("Inainte >>"), this);
    butInainte->setGeometry(608, 462, 180, 40);
    QFont bold = butInainte->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    butInainte->setFont(bold);
    // Stays disabled until AnswerQuestion enables it, so the run cannot move on past an unanswered
    // question.
    butInainte->setEnabled(false);
    // The session answers with either questionShown for the next question or finished after the
    // last one.
    connect(butInainte, &QPushButton::clicked, m_session.get(), &SelfTestSession::next);

    progresBar = new QProgressBar(this);
    progresBar->setGeometry(12, 532, 776, 18);
    progresBar->setTextVisible(false);
}

void TfrmTestare::createFigures() {
    panPP = panel(this, QRect(12, 462, 120, 62));
    Label5 = label(panPP, QStringLiteral("INTREBAREA"), QRect(2, 6, 116, 16));
    Label5->setAlignment(Qt::AlignCenter);
    QPalette gray = Label5->palette();
    gray.setColor(QPalette::WindowText, Qt::gray);
    Label5->setPalette(gray);
    lblTotal = boldLabel(panPP, QRect(2, 26, 116, 24));
    lblTotal->setAlignment(Qt::AlignCenter);
    QFont big = lblTotal->font();
    big.setPixelSize(15);
    lblTotal->setFont(big);

    panRR = panel(this, QRect(140, 462, 460, 62));
    Label2 = label(panRR, QStringLiteral("Raspunsuri corecte:"), QRect(8, 10, 120, 16));
    lblRaspunsuriCorecte = boldLabel(panRR, QRect(130, 10, 50, 16), Qt::darkGreen);
    Label3 = label(panRR, QStringLiteral("Raspunsuri gresite:"), QRect(8, 36, 120, 16));
    lblRaspunsuriGresite = boldLabel(panRR, QRect(130, 36, 50, 16), QColor(0x80, 0, 0));
    panDetalii = panel(panRR, QRect(186, 4, 268, 54), QFrame::Sunken);
    Label1 = label(panDetalii, QStringLiteral("Nota curenta:"), QRect(8, 6, 150, 16));
    lblRaspunsuriCorecteProcent = boldLabel(panDetalii, QRect(170, 6, 90, 16));
    Label4 = label(panDetalii, QStringLiteral("Timp mediu de raspuns:"), QRect(8, 30, 150, 16));
    lblRaspunsuriTimpMediu = boldLabel(panDetalii, QRect(170, 30, 90, 16));

    // The range starts at 1 to match position() + 1; qMax keeps it non-empty for a set without
    // questions.
    progresBar->setRange(1, qMax(1, run().questionCount()));
    showFigures();
}

void TfrmTestare::showFigures() {
    lblTotal->setText(run().counterText());
    lblRaspunsuriCorecte->setNum(run().correctCount());
    lblRaspunsuriGresite->setNum(run().wrongCount());
    lblRaspunsuriCorecteProcent->setText(run().gradeText());
    lblRaspunsuriTimpMediu->setText(run().averageTimeText());
}

void TfrmTestare::ShowQuestion() {
    // The view calls this with its token and shows the page it returns.
    browserQuestion->writeAnswerPage(
        [this](const QString& answerToken) { return run().questionPage(answerToken); });
    butInainte->setEnabled(false);
    // The first question (position 0) shows as 1.
    progresBar->setValue(run().position() + 1);
}

void TfrmTestare::AnswerQuestion(const QString& reviewPage) {
    browserQuestion->writeHtml(reviewPage);
    butInainte->setEnabled(true);
    // Enter or Space goes on: a run can be done with the keyboard alone.
    butInainte->setFocus();
    showFigures();
}

void TfrmTestare::chkDetaliiClick() {
    panDetalii->setVisible(chkDetalii->isChecked());
}

void TfrmTestare::ShowSummary() {
    // The frame's share of the height: with a 30-pixel frame the client height becomes 620 and the
    // window 650.
    const int frameExtra = frameGeometry().height() - height();
    setFixedSize(clientWidth, summaryWindowHeight - frameExtra);
    // The window keeps its x and is centred vertically on the screen by its full height; without a
    // screen it is not moved.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->geometry();
        move(x(), available.top() + (available.height() - summaryWindowHeight) / 2);
    }
    browserQuestion->writeHtml(run().summaryPage());
    // The view takes the client height less 40; the panel stays two pixels taller to keep its
    // border (client 620: view 580, panel 582).
    browserQuestion->resize(browserQuestion->width(), height() - 40);
    panColor->resize(panColor->width(), browserQuestion->height() + 2);
    // Only the instruction label, the statistics checkbox and the view remain on the end page.
    for (QWidget* widget : {static_cast<QWidget*>(progresBar), static_cast<QWidget*>(butInainte),
                            static_cast<QWidget*>(panRR), static_cast<QWidget*>(panPP)})
        widget->hide();
}
