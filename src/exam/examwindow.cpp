// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"

#include "htmlview.h"
#include "services.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The client height of the run layout, used at construction and at each new run.
constexpr int runClientHeight = 438;
// The outer height of the result window, frame included; FinishExam subtracts the frame.
constexpr int resultWindowHeight = 600;

} // namespace

// The message is shown only on failure; the return value alone decides whether the window opens.
bool examCanStart(Services& services, const rec_setari& settings, QWidget* parent) {
    const Result<void> start = checkExamStart(examSettings(settings));
    if (!start)
        services.message(parent, start.message());
    return start.ok();
}

// All controls and connections are made before start(), because start emits runStarted and
// questionShown straight away, and their slots use the controls.
TfrmExamen::TfrmExamen(Services& services, std::unique_ptr<ExamSession> session, QWidget* parent)
    : QDialog(parent), m_services(services), m_session(std::move(session)) {
    setWindowTitle(QStringLiteral("Examen"));
    resize(800, runClientHeight);

    lblInstructaj =
        new QLabel(QStringLiteral("Click pe raspunsul pe care il consideri a fi corect."), this);
    lblInstructaj->setGeometry(12, 6, 560, 16);
    panColor = new QFrame(this);
    panColor->setAutoFillBackground(true);
    QPalette desktop = panColor->palette();
    desktop.setColor(QPalette::Window, QColor(0x3a, 0x6e, 0xa5));
    panColor->setPalette(desktop);
    browserQuestion = new HtmlView(HtmlView::Options{}, this);
    // Answer clicks from the page go straight to the session; the window never sees the index.
    connect(browserQuestion, &HtmlView::answerClicked, m_session.get(), &ExamSession::answer);
    connect(browserQuestion, &HtmlView::webLinkClicked, this,
            [this](const QUrl& url) { m_services.openUrl(url); });
    // The key hint follows the set's answer count.
    lblTasteRaspuns =
        addAnswerKeys(this, browserQuestion, lblInstructaj, m_session->set().answer_count);

    panButoane = new QFrame(this);
    panButoane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panButoane->setLineWidth(2);
    butRepeta = new QPushButton(QStringLiteral("Inca o simulare"), panButoane);
    butInchide = new QPushButton(QStringLiteral("Inchide"), panButoane);
    // A new run on the same session, with the same set and the current settings.
    connect(butRepeta, &QPushButton::clicked, m_session.get(), &ExamSession::start);
    connect(butInchide, &QPushButton::clicked, this, &TfrmExamen::close);

    connect(m_session.get(), &ExamSession::runStarted, this, &TfrmExamen::StartExam);
    connect(m_session.get(), &ExamSession::questionShown, this, &TfrmExamen::ShowExamQuestion);
    connect(m_session.get(), &ExamSession::captionChanged, this, &TfrmExamen::setWindowTitle);
    connect(m_session.get(), &ExamSession::finished, this, &TfrmExamen::FinishExam);
    m_session->start();
}

TfrmExamen::~TfrmExamen() = default;

// The button panel is hidden before placing, because placeControls picks the run layout from that
// state.
void TfrmExamen::StartExam() {
    lblInstructaj->show();
    lblTasteRaspuns->show();
    panButoane->hide();
    setClientHeight(runClientHeight);
    placeControls();
}

// The view asks for the page through the callback and supplies the token, so the answers carry it.
void TfrmExamen::ShowExamQuestion() {
    browserQuestion->writeAnswerPage(
        [this](const QString& answerToken) { return m_session->run().questionPage(answerToken); });
}

void TfrmExamen::FinishExam() {
    browserQuestion->writeHtml(m_session->run().resultPage());
    lblInstructaj->hide();
    lblTasteRaspuns->hide();
    // The frame's extra height is measured, so the outer window is exactly resultWindowHeight. For
    // example, a 630 outer and 600 client give 30, and the client becomes 570.
    const int frameExtra = frameGeometry().height() - height();
    setClientHeight(resultWindowHeight - frameExtra);
    // The window is centred vertically on its screen; x is kept.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(x(), area.top() + (area.height() - resultWindowHeight) / 2);
    }
    // The panel is shown before placing, so the result layout is chosen.
    panButoane->show();
    placeControls();
}

// Only the height changes; the width stays as it is.
void TfrmExamen::setClientHeight(int height) {
    resize(width(), height);
}

void TfrmExamen::placeControls() {
    // The controls get a 12 px margin on each side. At width 800, frameWidth is 776, the view is
    // 774 wide and Close sits at x 668.
    const int frameWidth = width() - 24;
    if (panButoane->isHidden()) {
        // Run layout: a fixed 400 px view below the instruction line.
        browserQuestion->setGeometry(13, 25, frameWidth - 2, 400);
    } else {
        // Result layout: the view fills the height, leaving 74 px for the button panel and
        // margins.
        browserQuestion->setGeometry(13, 13, frameWidth - 2, height() - 74);
    }
    // The coloured frame surrounds the view by one pixel on each side.
    panColor->setGeometry(12, browserQuestion->y() - 1, frameWidth, browserQuestion->height() + 2);
    panButoane->setGeometry(12, panColor->geometry().bottom() + 1 + 8, frameWidth, 40);
    butRepeta->setGeometry(8, 8, 130, 25);
    butInchide->setGeometry(frameWidth - 8 - 100, 8, 100, 25);
}

void TfrmExamen::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The resize in the constructor can arrive before the controls exist; panButoane is made late,
    // so its presence means every control placeControls moves is there.
    if (panButoane)
        placeControls();
}
