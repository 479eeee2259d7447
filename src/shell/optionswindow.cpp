// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionswindow.h"

#include "services.h"
#include "widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The dialog accepts any text in its number boxes, without a message.
int numberOr(const QString& text, int fallback) {
    // Gives the base-10 value of the whole text, or `fallback` when QString::toInt cannot read it:
    // "12" gives 12, while "", "12a" or a number beyond the int range give the fallback.
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : fallback;
}

// A tab with one check box at its top.
QWidget* checkBoxPage(QCheckBox* box) {
    // The stretch after the box takes up the rest of the tab, so the check box stays at the top of
    // the fixed-size dialog.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

// Every number box of the Examen tab is made here, so the three share one width of 40 pixels and
// their object names.
QLineEdit* numberBox(const char* name) {
    auto* box = named(new QLineEdit, name);
    box->setFixedWidth(40);
    return box;
}

} // namespace

// The flags leave the dialog a title and a close button only, with no resizing frame.
TfrmOptiuni::TfrmOptiuni(Services& services, rec_setari& settings, Tab tab, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_services(services), m_settings(settings) {
    // The controls must exist before FormCreate fills them from the record, and the tab is chosen
    // last; `tab` is an index into the tabs in the order buildControls adds them, which is the
    // order of the Tab enumeration.
    buildControls();
    FormCreate();
    tabs->setCurrentIndex(tab);
}

void TfrmOptiuni::buildControls() {
    setWindowTitle(QStringLiteral("Optiuni"));
    // The size is fixed, so the layouts arrange the controls inside 411 by 284 pixels instead of
    // growing the dialog.
    setFixedSize(411, 284);

    // The order of these four addTab calls is what makes a Tab value the index of its page.
    tabs = named(new QTabWidget, "tabs");
    tabs->addTab(buildConexiune(), QStringLiteral("Conexiune"));
    tabs->addTab(buildInvatare(), QStringLiteral("Invatare"));
    tabs->addTab(buildTestare(), QStringLiteral("Testare"));
    tabs->addTab(buildExamen(), QStringLiteral("Examen"));

    butOK = named(new QPushButton(QStringLiteral("OK")), "butOK");
    // As the default button, OK is pressed by Enter in any line edit, so Enter runs butOKClick.
    butOK->setDefault(true);
    QFont bold = butOK->font();
    bold.setBold(true);
    butOK->setFont(bold);
    butRenunta = named(new QPushButton(QStringLiteral("Renunta")), "butRenunta");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(butOK);
    buttons->addWidget(butRenunta);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // The connections need the controls the build calls above have just made.
    // QAbstractButton::clicked comes only from the user, not from setChecked, so FormCreate sets
    // the panels' visibility itself.
    connect(chkProxy, &QCheckBox::clicked, this, &TfrmOptiuni::chkProxyClick);
    connect(chkAuth, &QCheckBox::clicked, this, &TfrmOptiuni::chkAuthClick);
    connect(butOK, &QPushButton::clicked, this, &TfrmOptiuni::butOKClick);
    connect(butRenunta, &QPushButton::clicked, this, &TfrmOptiuni::butRenuntaClick);
}

QWidget* TfrmOptiuni::buildConexiune() {
    chkProxy = named(new QCheckBox(QStringLiteral("Accesez un Proxy pentru a ma conecta la "
                                                  "Internet.")),
                     "chkProxy");
    txtHost = named(new QLineEdit, "txtHost");
    txtPort = named(new QLineEdit, "txtPort");
    txtPort->setFixedWidth(60);
    chkAuth = named(new QCheckBox(QStringLiteral("Folosesc un cont de utilizator atunci cand "
                                                 "accesez Proxy-ul")),
                    "chkAuth");
    txtUser = named(new QLineEdit, "txtUser");
    txtPass = named(new QLineEdit, "txtPass");
    txtPass->setEchoMode(QLineEdit::Password); // never show the secret on screen

    // panAuth sits inside panProxy, so hiding the proxy panel also hides the account lines,
    // whatever chkAuth shows.
    panAuth = named(new QWidget, "panAuth");
    auto* account = new QFormLayout(panAuth);
    // The left margin of 20 indents the account lines under their check box.
    account->setContentsMargins(20, 0, 0, 0);
    account->addRow(QStringLiteral("Utilizator:"), txtUser);
    account->addRow(QStringLiteral("Parola:"), txtPass);

    panProxy = named(new QWidget, "panProxy");
    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QStringLiteral("Host:")));
    address->addWidget(txtHost);
    address->addWidget(new QLabel(QStringLiteral("Port:")));
    address->addWidget(txtPort);
    auto* proxy = new QVBoxLayout(panProxy);
    proxy->setContentsMargins(0, 0, 0, 0);
    proxy->addLayout(address);
    proxy->addWidget(chkAuth);
    proxy->addWidget(panAuth);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 9, 4, 6); // room for the long account check box
    layout->addWidget(chkProxy);
    layout->addWidget(panProxy);
    layout->addStretch();
    return page;
}

QWidget* TfrmOptiuni::buildInvatare() {
    chkInvatareEvidentiereCuvinteCorecte =
        named(new QCheckBox(QStringLiteral("Evidentiere cuvinte exclusiv corecte")),
              "chkInvatareEvidentiereCuvinteCorecte");
    return checkBoxPage(chkInvatareEvidentiereCuvinteCorecte);
}

QWidget* TfrmOptiuni::buildTestare() {
    chkTestareOrdineAleatoare =
        named(new QCheckBox(QStringLiteral("Ordine aleatoare a intrebarilor")),
              "chkTestareOrdineAleatoare");
    return checkBoxPage(chkTestareOrdineAleatoare);
}

QWidget* TfrmOptiuni::buildExamen() {
    txtExamenDurata = numberBox("txtExamenDurata");
    txtExamenNumarIntrebari = numberBox("txtExamenNumarIntrebari");
    txtExamenValoareRaspuns = numberBox("txtExamenValoareRaspuns");

    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Each line puts its label, box and unit in columns 0 to 2; the stretch on column 3 and row 3
    // keeps the three lines packed at the top left of the tab.
    const auto addLine = [grid](int row, const QString& label, QLineEdit* box,
                                const QString& unit) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(unit), row, 2);
    };
    addLine(0, QStringLiteral("Durata maxima a examenului este de:"), txtExamenDurata,
            QStringLiteral("minute"));
    addLine(1, QStringLiteral("Pentru examen se vor extrage aleator:"), txtExamenNumarIntrebari,
            QStringLiteral("intrebari"));
    addLine(2, QStringLiteral("Rasunsul corect la o intrebare valoreaza:"), txtExamenValoareRaspuns,
            QStringLiteral("puncte"));
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// Copies the record into the controls; the flag fields are read through isOn, and butOKClick
// writes them back as 1 or 0.
void TfrmOptiuni::FormCreate() {
    chkProxy->setChecked(isOn(m_settings.ProxyUse));
    // Each panel is shown exactly when its check box is on, matching what the click handlers do
    // later.
    panProxy->setVisible(chkProxy->isChecked());
    txtHost->setText(m_settings.ProxyHost);
    // The port and the exam numbers are shown as decimal text, so numberOr can read them back
    // unchanged.
    txtPort->setText(QString::number(m_settings.ProxyPort));
    chkAuth->setChecked(isOn(m_settings.ProxyAuth));
    panAuth->setVisible(chkAuth->isChecked());
    txtUser->setText(m_settings.ProxyUser);
    txtPass->setText(m_settings.ProxyPass);
    chkInvatareEvidentiereCuvinteCorecte->setChecked(
        isOn(m_settings.InvatareEvidentiereCuvinteCorecte));
    chkTestareOrdineAleatoare->setChecked(isOn(m_settings.TestareOrdineAleatoare));
    txtExamenDurata->setText(QString::number(m_settings.ExamenDurata));
    txtExamenNumarIntrebari->setText(QString::number(m_settings.ExamenNumarIntrebari));
    txtExamenValoareRaspuns->setText(QString::number(m_settings.ExamenValoareRaspuns));
}

void TfrmOptiuni::chkProxyClick() {
    panProxy->setVisible(chkProxy->isChecked());
}

void TfrmOptiuni::chkAuthClick() {
    panAuth->setVisible(chkAuth->isChecked());
}

// Writes every control into the record, then saves it. A box that does not read as a number stores
// its fallback: an empty port box becomes 8080, and an empty or non-numeric exam box becomes 0.
void TfrmOptiuni::butOKClick() {
    rec_setari& s = m_settings;
    s.ProxyUse = chkProxy->isChecked() ? 1 : 0;
    s.ProxyHost = txtHost->text();
    // For example, "3128" stores 3128, while "31 28" or an empty box stores 8080.
    s.ProxyPort = numberOr(txtPort->text(), 8080);
    s.ProxyAuth = chkAuth->isChecked() ? 1 : 0;
    // kept also while their panels are hidden, so that they come back next time
    s.ProxyUser = txtUser->text();
    s.ProxyPass = txtPass->text();
    s.InvatareEvidentiereCuvinteCorecte = chkInvatareEvidentiereCuvinteCorecte->isChecked() ? 1 : 0;
    s.TestareOrdineAleatoare = chkTestareOrdineAleatoare->isChecked() ? 1 : 0;
    s.ExamenDurata = numberOr(txtExamenDurata->text(), 0);
    s.ExamenNumarIntrebari = numberOr(txtExamenNumarIntrebari->text(), 0);
    s.ExamenValoareRaspuns = numberOr(txtExamenValoareRaspuns->text(), 0);

    setEnabled(false); // saving may wait for the keychain: no second OK meanwhile
    const Result<void> saved = SaveSettings(s);
    setEnabled(true);
    if (!saved) {
        // the record already holds the entries; the user may correct and retry
        m_services.warning(this, saved.message(), QStringLiteral("Quizora"));
        return;
    }
    // The dialog ends with Accepted only after a save that succeeded; a failed save leaves it open
    // on the same entries.
    accept();
}

// Renunta only rejects: nothing is written to the record.
void TfrmOptiuni::butRenuntaClick() {
    reject();
}
