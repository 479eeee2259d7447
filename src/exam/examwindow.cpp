// SPDX-License-Identifier: GPL-3.0-or-later
#include "examwindow.h"

#include "historystore.h"
#include "htmlview.h"
#include "resultpublisher.h"
#include "services.h"
#include "settings.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace {

constexpr int runClientHeight = 438;
constexpr int resultWindowHeight = 600;
constexpr int captionIntervalMs = 500;

ExamSettings examSettings(const rec_setari& s) {
    return ExamSettings{s.ExamenNumarIntrebari, s.ExamenValoareRaspuns, s.ExamenDurata};
}

TfrmExamen::Clock monotonicClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

bool examCanStart(Services& services, const rec_setari& settings, QWidget* parent) {
    const QString error = examStartError(examSettings(settings));
    if (!error.isEmpty())
        services.message(parent, error);
    return error.isEmpty();
}

TfrmExamen::TfrmExamen(Services& services, const rec_setari& settings, const rec_grila& set,
                       const QString& archiveUrl, HistoryStore* history, Clock clock,
                       QWidget* parent)
    : QDialog(parent), m_services(services), m_settings(settings), m_set(CopySet(set)),
      m_archiveUrl(archiveUrl), m_clock(clock ? std::move(clock) : monotonicClock()),
      m_publisher(new ResultPublisher(this)), m_history(history) {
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
    connect(browserQuestion, &HtmlView::answerClicked, this, &TfrmExamen::AnswerExamQuestion);
    connect(browserQuestion, &HtmlView::webLinkClicked, this,
            [this](const QUrl& url) { m_services.openUrl(url); });
    lblTasteRaspuns = addAnswerKeys(this, browserQuestion, lblInstructaj, m_set.answer_count);

    panButoane = new QFrame(this);
    panButoane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panButoane->setLineWidth(2);
    butRepeta = new QPushButton(QStringLiteral("Inca o simulare"), panButoane);
    butInchide = new QPushButton(QStringLiteral("Inchide"), panButoane);
    connect(butRepeta, &QPushButton::clicked, this, &TfrmExamen::StartExam);
    connect(butInchide, &QPushButton::clicked, this, &TfrmExamen::close);

    timp = new QTimer(this);
    timp->setInterval(captionIntervalMs);
    connect(timp, &QTimer::timeout, this, &TfrmExamen::UpdateExamCaption);
    StartExam();
}

TfrmExamen::~TfrmExamen() {
    // A result on its way still reaches the server after the window has gone.
    m_publisher->outliveOwner();
}

void TfrmExamen::StartExam() {
    m_run.emplace(m_set, examSettings(m_settings), m_random);
    m_startMs = m_clock();
    ShowExamQuestion();
    timp->start();
    lblInstructaj->show();
    lblTasteRaspuns->show();
    panButoane->hide();
    setClientHeight(runClientHeight);
    placeControls();
}

void TfrmExamen::ShowExamQuestion() {
    browserQuestion->writeAnswerPage(
        [this](const QString& answerToken) { return m_run->questionPage(answerToken); });
    UpdateExamCaption();
}

void TfrmExamen::UpdateExamCaption() {
    if (m_run->finished())
        return;
    const qint64 elapsed = elapsedMs();
    if (m_run->timeIsUp(elapsed))
        FinishExam(true);
    else
        setWindowTitle(examCaption(m_run->drawnCount(), elapsed));
}

void TfrmExamen::AnswerExamQuestion(int a) {
    if (m_run->finished())
        return;
    if (m_run->AnswerExamQuestion(a))
        ShowExamQuestion();
    else
        FinishExam(false);
}

void TfrmExamen::FinishExam(bool timeUp) {
    timp->stop();
    const qint64 duration = elapsedMs();
    m_run->FinishExam(duration, timeUp);
    if (m_history) {
        const int right = m_run->rightCount();
        m_history->addRun(
            makeRunRecord(m_set, RunKind::Exam, QDateTime::currentDateTime(),
                          {m_run->questionCount(), right, m_run->answeredCount() - right,
                           double(m_run->score()), double(m_run->maximumScore()), duration}));
    }
    setWindowTitle(QStringLiteral("Examenul s-a incheiat."));
    browserQuestion->writeHtml(m_run->resultPage());
    lblInstructaj->hide();
    lblTasteRaspuns->hide();
    const int frameExtra = frameGeometry().height() - height();
    setClientHeight(resultWindowHeight - frameExtra);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(x(), area.top() + (area.height() - resultWindowHeight) / 2);
    }
    panButoane->show();
    placeControls();
    PublishResult();
}

void TfrmExamen::PublishResult() {
    m_publisher->publish(
        resultAddress(m_archiveUrl, m_run->set().online_id, m_run->score(), m_run->durationText()));
}

void TfrmExamen::setClientHeight(int height) {
    resize(width(), height);
}

void TfrmExamen::placeControls() {
    const int frameWidth = width() - 24;
    if (panButoane->isHidden()) {
        browserQuestion->setGeometry(13, 25, frameWidth - 2, 400);
    } else {
        browserQuestion->setGeometry(13, 13, frameWidth - 2, height() - 74);
    }
    panColor->setGeometry(12, browserQuestion->y() - 1, frameWidth, browserQuestion->height() + 2);
    panButoane->setGeometry(12, panColor->geometry().bottom() + 1 + 8, frameWidth, 40);
    butRepeta->setGeometry(8, 8, 130, 25);
    butInchide->setGeometry(frameWidth - 8 - 100, 8, 100, 25);
}

void TfrmExamen::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (panButoane)
        placeControls();
}
