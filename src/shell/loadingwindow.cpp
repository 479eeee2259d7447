// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadingwindow.h"

#include "loadingsession.h"
#include "services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

QString TfrmLoading::loadFailedTitle() {
    return QStringLiteral("Eroare la incarcare");
}

QString TfrmLoading::loadFailedText() {
    return QStringLiteral("A aparut o eroare la incarcarea setului de grile.\n\n"
                          "Verificati progresul incarcarii si identificati locul unde a aparut "
                          "eroarea, apoi incercati din nou sa incarcati setul de grile.");
}

// Uses the system clock; the other constructor takes any Clock, which sets when the session's
// start and close timers fire.
TfrmLoading::TfrmLoading(Services& services, const QString& source, QWidget* parent)
    : TfrmLoading(services, SystemClock::instance(), source, parent) {}

// Title and close button only, as a tool window; the session is a child of the dialog and is
// destroyed with it.
TfrmLoading::TfrmLoading(Services& services, Clock& clock, const QString& source, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_session(new LoadingSession(clock, source, this)) {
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
    // The palette's Text role colours the edit's contents, so the error text shows in red.
    QPalette red = mmEroare->palette();
    red.setColor(QPalette::Text, Qt::red);
    mmEroare->setPalette(red);
    mmEroare->hide();

    butRenunta = new QPushButton(QStringLiteral("Renunta"), this);
    butRenunta->setObjectName(QStringLiteral("butRenunta"));
    butRenunta->setGeometry(175, 157, 75, 25);
    // Stays off until a load or a download fails; while it is off, keyPressEvent swallows Escape
    // as well.
    butRenunta->setEnabled(false);
    connect(butRenunta, &QPushButton::clicked, this, &TfrmLoading::butRenuntaClick);

    connect(m_session, &LoadingSession::progress, this, &TfrmLoading::ShowProgress);
    connect(m_session, &LoadingSession::setLoaded, this, &TfrmLoading::setLoaded);
    connect(m_session, &LoadingSession::loadFailed, this, &TfrmLoading::showLoadFailure);
    connect(m_session, &LoadingSession::downloadFailed, this, &TfrmLoading::showDownloadFailure);
    connect(m_session, &LoadingSession::closeNow, this, &TfrmLoading::closeNow);
}

TfrmLoading::~TfrmLoading() = default;

// The session's start timer is armed before exec, so its tick 250 ms later runs the load inside
// the dialog's own event loop; the result is exec's.
int TfrmLoading::run() {
    start();
    return exec();
}

void TfrmLoading::start() {
    m_session->start();
}

void TfrmLoading::setSource(const QString& source) {
    m_session->setSource(source);
}

const QString& TfrmLoading::source() const {
    return m_session->source();
}

void TfrmLoading::ShowProgress(int position, const QString& text) {
    progres->setValue(position);
    lblStatus->setText(text);
    // The load runs on this thread without handling events: paint right now.
    repaint();
}

// Shows the session's error text, which says where reading stopped, and enables Renunta so the
// user can leave, then shows the general warning.
void TfrmLoading::showLoadFailure(const QString& errorText) {
    lblEroare->show();
    mmEroare->setPlainText(errorText);
    mmEroare->show();
    butRenunta->setEnabled(true);
    m_services.warning(this, loadFailedText(), loadFailedTitle());
}

void TfrmLoading::showDownloadFailure(const QString& message) {
    butRenunta->setEnabled(true);
    m_services.message(this, message);
}

// Calls the base reject directly: the session itself asked for this close, so it must not pass
// through reject and requestClose again.
void TfrmLoading::closeNow(bool accepted) {
    if (accepted)
        accept();
    else
        QDialog::reject();
}

void TfrmLoading::butRenuntaClick() {
    reject();
}

// The close button, Escape and Renunta all end here. During the load requestClose refuses and
// remembers the request, and the session emits closeNow(false) once a failed load has ended;
// otherwise the dialog closes at once.
void TfrmLoading::reject() {
    if (m_session->requestClose())
        QDialog::reject();
}

// Escape is eaten while Renunta is off; every other key, and Escape once Renunta is on, goes to
// QDialog, which turns Escape into reject.
void TfrmLoading::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !butRenunta->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
