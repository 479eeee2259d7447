// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadingwindow.h"

#include "net.h"
#include "services.h"
#include "url.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Long enough that a load of a large set spends its time parsing, short
// enough that the bar still moves smoothly (about one frame).
constexpr qint64 kRepaintIntervalMs = 16;
constexpr int kTimerIntervalMs = 250;

} // namespace

QString TfrmLoading::loadFailedTitle() {
    return QStringLiteral("Eroare la incarcare");
}

QString TfrmLoading::loadFailedText() {
    return QStringLiteral("A aparut o eroare la incarcarea setului de grile.\n\n"
                          "Verificati progresul incarcarii si identificati locul unde a aparut "
                          "eroarea, apoi incercati din nou sa incarcati setul de grile.");
}

QString TfrmLoading::downloadFailedText() {
    return QStringLiteral("Setul de grila nu s-a putut descarca de pe net.\n\n"
                          "Verificati conexiunea de internet si incercati din nou.\n\n"
                          "Daca problema persista, contactati echipa de suport tehnic.");
}

QString TfrmLoading::tooLargeText() {
    return QStringLiteral("Setul de grila este mai mare de %1 MiB si nu a fost descarcat.\n\n"
                          "Un set atat de mare nu poate fi incarcat in program.")
        .arg(kMaxSetBytes / (qint64{1024} * 1024));
}

TfrmLoading::TfrmLoading(Services& services, const QString& source, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_source(source) {
    setWindowTitle(QStringLiteral(" Incarcare..."));
    setFixedSize(420, 200);

    lblStatus = new QLabel(QStringLiteral("Progresul incarcarii setului grila"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(30, 16, 360, 16);

    progres = new QProgressBar(this);
    progres->setObjectName(QStringLiteral("progres"));
    progres->setGeometry(30, 32, 360, 17);
    progres->setRange(0, 100);
    progres->setValue(0);
    progres->setTextVisible(false);

    lblEroare = new QLabel(QStringLiteral("Ultima eroare:"), this);
    lblEroare->setObjectName(QStringLiteral("lblEroare"));
    lblEroare->setGeometry(30, 56, 360, 15);
    lblEroare->hide();

    mmEroare = new QPlainTextEdit(this);
    mmEroare->setObjectName(QStringLiteral("mmEroare"));
    mmEroare->setGeometry(30, 71, 360, 71);
    mmEroare->setReadOnly(true);
    mmEroare->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette red = mmEroare->palette();
    red.setColor(QPalette::Text, Qt::red);
    mmEroare->setPalette(red);
    mmEroare->hide();

    butRenunta = new QPushButton(QStringLiteral("Renunta"), this);
    butRenunta->setObjectName(QStringLiteral("butRenunta"));
    butRenunta->setGeometry(175, 157, 75, 25);
    butRenunta->setEnabled(false);
    connect(butRenunta, &QPushButton::clicked, this, &TfrmLoading::butRenuntaClick);

    timpPornire = new QTimer(this);
    timpPornire->setInterval(kTimerIntervalMs);
    connect(timpPornire, &QTimer::timeout, this, &TfrmLoading::timpPornireTimer);

    timpInchidere = new QTimer(this);
    timpInchidere->setInterval(kTimerIntervalMs);
    connect(timpInchidere, &QTimer::timeout, this, &TfrmLoading::timpInchidereTimer);
}

TfrmLoading::~TfrmLoading() = default;

int TfrmLoading::run() {
    start();
    return exec();
}

void TfrmLoading::start() {
    timpPornire->start();
}

void TfrmLoading::ShowProgress(int position, const QString& text) {
    progres->setValue(position);
    lblStatus->setText(text);
    // The load runs on this thread without handling events: paint right now.
    repaint();
    m_sincePaint.restart();
}

void TfrmLoading::showStep(const LoadStep& step, bool now) {
    if (now || !m_sincePaint.isValid() || m_sincePaint.elapsed() >= kRepaintIntervalMs)
        ShowProgress(step.position, step.text());
}

ProgressFn TfrmLoading::progressFn() {
    return [this](const LoadStep& step) { showStep(step, false); };
}

void TfrmLoading::timpPornireTimer() {
    timpPornire->stop();
    m_loading = true;
    if (m_source.startsWith(QStringLiteral("http"), Qt::CaseSensitive))
        LoadFromUrl(m_source);
    else
        LoadFromFile(m_source);
    m_loading = false;
    // A close asked for while the download was waiting takes effect now; after
    // a success the close timer is already running.
    if (m_closeRequested && !timpInchidere->isActive())
        QDialog::reject();
}

void TfrmLoading::LoadFromFile(const QString& path) {
    finishLoad(::LoadFromFile(path, progressFn()));
}

void TfrmLoading::LoadFromUrl(const QString& url) {
    showStep(LoadStep{2, LoadStep::Kind::Name}, false);
    // The window waits here for the network: show the step before waiting.
    showStep(LoadStep{6, LoadStep::Kind::Download}, true);
    RequestOptions options;
    options.maxBodyBytes = kMaxSetBytes;
    const HttpResult result = httpGet(EncodeUrl(url), options);
    if (!result.ok) {
        downloadFailed(result);
        return;
    }
    finishLoad(readDownloadedSet(result.body, url, progressFn()));
}

void TfrmLoading::finishLoad(const LoadOutcome& outcome) {
    // Whatever was skipped while parsing, the last step is what the user sees.
    showStep(outcome.lastStep, true);
    if (outcome.ok) {
        Q_EMIT setLoaded(outcome.set);
        timpInchidere->start();
        return;
    }
    lblEroare->show();
    mmEroare->setPlainText(outcome.errorText());
    mmEroare->show();
    butRenunta->setEnabled(true);
    m_services.warning(this, loadFailedText(), loadFailedTitle());
}

void TfrmLoading::downloadFailed(const HttpResult& result) {
    butRenunta->setEnabled(true);
    m_services.message(this, result.tooLarge ? tooLargeText() : downloadFailedText());
}

void TfrmLoading::timpInchidereTimer() {
    timpInchidere->stop();
    accept();
}

void TfrmLoading::butRenuntaClick() {
    reject();
}

void TfrmLoading::reject() {
    if (m_loading) {
        m_closeRequested = true;
        return;
    }
    timpPornire->stop();
    QDialog::reject();
}

void TfrmLoading::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !butRenunta->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
