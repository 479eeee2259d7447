// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatewindow.h"

#include "updatechecker.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Text colours for the warning lines on the start and connection-error pages (maroon) and for the
// offered version (green).
const QColor maroon(0x80, 0x00, 0x00);
const QColor green(0x00, 0x80, 0x00);

// How a label's text is drawn. A default-constructed QColor is invalid, so `{}` keeps the
// palette's own text colour (see styledLabel).
struct TextStyle {
    bool bold = false;
    QColor color;
};

// Builds a word-wrapping label that shows its text literally (PlainText), so a version string from
// the server is never read as markup. The colour is set through WindowText only when it is valid;
// otherwise the inherited palette stays.
QLabel* styledLabel(const QString& text, const TextStyle& style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(style.bold);
    label->setFont(font);
    if (style.color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, style.color);
        label->setPalette(palette);
    }
    return label;
}

// The button itself is the connection's context object, so the callback is disconnected when the
// button is destroyed.
QPushButton* button(const char* name, const QString& text, const std::function<void()>& onClick,
                    bool bold = false) {
    auto* result = new QPushButton(text);
    QObject::connect(result, &QPushButton::clicked, result, onClick);
    result->setObjectName(QLatin1String(name));
    QFont font = result->font();
    font.setBold(bold);
    result->setFont(font);
    // The width is the size hint plus 12 pixels, but never under 90. A hint of 60 gives 90; a hint
    // of 110 gives 122. It is measured after the bold font is set.
    result->setMinimumWidth(std::max(90, result->sizeHint().width() + 12));
    return result;
}

/// One page: the title, and the group box whose texts and buttons the
/// caller adds.
struct Page {
    // All three point into widgets parented to `widget`. Page owns nothing and is copied freely by
    // value.
    QWidget* widget = nullptr;
    QVBoxLayout* texts = nullptr;
    QHBoxLayout* buttons = nullptr;

    // Returns the label so the caller can keep or restyle it, as buildStart does with the welcome
    // line.
    QLabel* text(const QString& line, const TextStyle& style = {}) const {
        QLabel* label = styledLabel(line, style);
        texts->addWidget(label);
        return label;
    }
    /// A text with its value beside it.
    QLabel* pair(const QString& line, const TextStyle& valueStyle) const {
        // The caption stays on one line. The value starts empty, takes the row's stretch and is
        // filled later by setText (CheckForUpdate fills both version labels).
        auto* row = new QHBoxLayout;
        QLabel* caption = styledLabel(line, {});
        caption->setWordWrap(false);
        row->addWidget(caption);
        QLabel* value = styledLabel(QString(), valueStyle);
        row->addWidget(value, 1);
        texts->addLayout(row);
        return value;
    }
    /// Adds the buttons below the texts; returns the page.
    QWidget* finish(std::initializer_list<QPushButton*> buttonsLeftToRight) const {
        // The stretch under the texts pushes the button row to the bottom of the box. The stretch
        // after the buttons packs them to the left in the given order.
        texts->addStretch(1);
        for (QPushButton* pushButton : buttonsLeftToRight)
            buttons->addWidget(pushButton);
        buttons->addStretch(1);
        return widget;
    }
};

// The title and group box sit at fixed pixel positions rather than in a layout, which fits the
// window's fixed size. Only the box's contents are laid out. A non-empty heading becomes the first
// text, in bold.
Page newPage(const QString& heading = {}) {
    Page page;
    page.widget = new QWidget;
    auto* title = new QLabel(QStringLiteral("Actualizarea programului"), page.widget);
    title->setFont(tahomaFont(21));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(palette);
    title->move(16, 12);
    title->adjustSize();

    auto* box = new QGroupBox(page.widget);
    box->setGeometry(24, 52, 520, 270);
    auto* layout = new QVBoxLayout(box);
    page.texts = new QVBoxLayout;
    page.texts->setSpacing(8);
    page.buttons = new QHBoxLayout;
    layout->addLayout(page.texts, 1);
    layout->addLayout(page.buttons);
    if (!heading.isEmpty())
        page.text(heading, {true, {}});
    return page;
}

} // namespace

// The checker is parented to the window, so it is deleted with it. `installer` is the checker's
// installer, taken at once so FormCreate can connect its signals. Unless setEndProgram replaces
// it, the end of the program is the application's exit with code 0.
TfrmRegisterUpdate::TfrmRegisterUpdate(Services& services, const rec_setari& settings,
                                       QWidget* parent)
    : QDialog(parent), checker(new UpdateChecker(settings, this)), installer(&checker->installer()),
      m_services(services), m_endProgram([] { QCoreApplication::exit(0); }) {
    FormCreate();
}

TfrmRegisterUpdate::~TfrmRegisterUpdate() = default;

void TfrmRegisterUpdate::setProgramFile(const QString& path) {
    installer->setup().programFile = path;
}

void TfrmRegisterUpdate::setEndProgram(std::function<void()> endProgram) {
    m_endProgram = std::move(endProgram);
}

// The installer's slots write to txtMesaj and progres, which buildPages creates. The size is fixed
// because newPage places the title and box at absolute positions.
void TfrmRegisterUpdate::FormCreate() {
    setWindowTitle(QStringLiteral(" Actualizare"));
    // CustomizeWindowHint drops the default title-bar buttons, so only the close button that is
    // listed stays; there is no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(tahomaFont());
    setFixedSize(568, 371);

    connect(installer, &UpdateInstaller::statusChanged, this, &TfrmRegisterUpdate::showStatus);
    connect(installer, &UpdateInstaller::workBegin, this, &TfrmRegisterUpdate::clientWorkBegin);
    connect(installer, &UpdateInstaller::work, this, &TfrmRegisterUpdate::clientWork);
    connect(installer, &UpdateInstaller::workEnd, this, &TfrmRegisterUpdate::clientWorkEnd);

    buildPages();
    pagina->setCurrentWidget(tabStart);
    centerOnScreen(this);
}

void TfrmRegisterUpdate::buildPages() {
    // Only the program switches pages: a stack has no tabs to hide.
    pagina = new QStackedWidget(this);
    // The stack covers the whole client area. rect() is already 568×371 here because FormCreate
    // fixes the size before building the pages.
    pagina->setGeometry(rect());
    tabStart = buildStart();
    tabExistaUpdate = buildExistaUpdate();
    tabNuExistaUpdate = buildNuExistaUpdate();
    tabDownloadProgress = buildDownloadProgress();
    tabEroareConectare = buildEroareConectare();
    // The object names make the pages findable by name. The order of addWidget sets the stack's
    // indices, but this code switches pages by pointer only.
    const std::pair<QWidget*, const char*> pages[] = {{tabStart, "tabStart"},
                                                      {tabExistaUpdate, "tabExistaUpdate"},
                                                      {tabNuExistaUpdate, "tabNuExistaUpdate"},
                                                      {tabDownloadProgress, "tabDownloadProgress"},
                                                      {tabEroareConectare, "tabEroareConectare"}};
    for (const auto& [page, name] : pages) {
        page->setObjectName(QLatin1String(name));
        pagina->addWidget(page);
    }
}

// Only the welcome line gets a bold 15-pixel Arial font. It is set after creation because
// TextStyle carries only weight and colour.
QWidget* TfrmRegisterUpdate::buildStart() {
    const Page page = newPage();
    QLabel* welcome = page.text(QStringLiteral("Bine ati venit in sectiunea de actualizare !"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    arial.setBold(true);
    welcome->setFont(arial);
    page.text(QStringLiteral(
        "Actualizarea programului consta in verificarea existentei unei versiuni mai noi a "
        "programului. Pentru aceasta este necesar sa dispuneti de o conexine internet, iar "
        "aceasta sa fie deschisa in momentul in care doriti sa incepeti actualizarea."));
    page.text(QStringLiteral("Verificati daca aveti deschisa conexiunea la internet."),
              {true, maroon});
    page.text(QStringLiteral("De asemenea, in cazul in care conexiunea dumneavoastra internet se "
                             "face printr-un proxy, aveti grija sa introduceti setarile acestui "
                             "proxy in meniul \"Setari\"."),
              {false, maroon});
    page.text(QStringLiteral(
        "Daca sunteti gata sa actualizati programul, apasati butonul \"Continua\"."));
    butRenunta1 = button("butRenunta1", QStringLiteral("Renunta"), [this] { butRenunta1Click(); });
    butContinua1 = button(
        "butContinua1", QStringLiteral("Continua"), [this] { butContinua1Click(); }, true);
    return page.finish({butRenunta1, butContinua1});
}

// Both value labels start empty; CheckForUpdate fills them before it shows this page.
QWidget* TfrmRegisterUpdate::buildExistaUpdate() {
    const Page page = newPage(QStringLiteral("Este disponibila o noua versiune a programului."));
    lblVersiuneLocala =
        page.pair(QStringLiteral("Versiunea de program pe care o rulati acum:"), {true, {}});
    lblVersiuneServer =
        page.pair(QStringLiteral("Cea mai noua versiune disponibila:"), {true, green});
    page.text(QStringLiteral("Pentru a actualiza programul, apasati butonul \"Continua\"."));
    butRenunta2 = button("butRenunta2", QStringLiteral("Renunta"), [this] { butRenunta2Click(); });
    butContinua2 = button(
        "butContinua2", QStringLiteral("Continua"), [this] { butContinua2Click(); }, true);
    return page.finish({butRenunta2, butContinua2});
}

QWidget* TfrmRegisterUpdate::buildNuExistaUpdate() {
    const Page page = newPage(QStringLiteral("Inca nu exista o versiune mai noua a programului."));
    page.text(QStringLiteral("Serverul central al programului a fost interogat si nu s-a gasit "
                             "nicio versiune mai noua a programului, fata de versiunea de program "
                             "pe care o rulati."));
    page.text(QStringLiteral("Este bine ca periodic sa verificati existenta unei versiuni noi a "
                             "programului, aceasta putand fi lansata oricand datele din program "
                             "vor necesita actualizari."));
    // Inchide shares butRenunta2Click, so it also raises the checker's cancel before closing.
    butInchide = button("butInchide", QStringLiteral("Inchide"), [this] { butRenunta2Click(); });
    return page.finish({butInchide});
}

// The range 0–100 holds a percentage. The bar hides its own text because clientWork writes the
// percentage into txtMesaj. Renunta here cancels through the checker and then closes.
QWidget* TfrmRegisterUpdate::buildDownloadProgress() {
    const Page page = newPage(QStringLiteral("Programul este in curs de actualizare..."));
    page.text(QStringLiteral("Asteptati cateva momente pentru actualizarea programului. "));
    txtMesaj = page.text(QStringLiteral("Initializare..."));
    progres = new QProgressBar;
    progres->setFixedSize(490, 32);
    progres->setRange(0, 100);
    progres->setValue(0);
    progres->setTextVisible(false);
    page.texts->addWidget(progres);
    butRenuntaDescarcare =
        button("butRenuntaDescarcare", QStringLiteral("Renunta"), [this] { butRenunta2Click(); });
    return page.finish({butRenuntaDescarcare});
}

QWidget* TfrmRegisterUpdate::buildEroareConectare() {
    const Page page = newPage();
    auto* first = new QHBoxLayout;
    auto* picture = new QLabel;
    // The warning icon comes from the current style, scaled to 16×16 to sit beside the first line.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    picture->setFixedSize(16, 16);
    first->addWidget(picture);
    first->addWidget(
        styledLabel(QStringLiteral("Programul nu s-a putut conecta la serverul de actualizare."),
                    {true, {}}),
        1);
    page.texts->addLayout(first);
    page.text(QStringLiteral(
        "Actualizarea programului consta in verificarea existentei unei versiuni mai noi a "
        "programului. Pentru aceasta este necesar sa dispuneti de o conexine internet, iar "
        "aceasta sa fie deschisa/disponibila in momentul in care doriti sa incepeti "
        "actualizarea."));
    page.text(QStringLiteral("Verificati daca aveti deschisa/disponibila conexiunea dumneavaostra "
                             "la internet."),
              {true, maroon});
    page.text(
        QStringLiteral("Daca doriti sa incercati din nou, apasati butonul \"Incearca din nou\"."));
    butRenunta5 = button("butRenunta5", QStringLiteral("Renunta"), [this] { butRenunta5Click(); });
    Button2 = button(
        "Button2", QStringLiteral("Incearca din nou"), [this] { Button2Click(); }, true);
    return page.finish({butRenunta5, Button2});
}

// check() returns only with its answer. The BusyCursor lives only inside the lambda, so the normal
// cursor is back before any page is shown. ConnectionError and UpToDate return early; only
// NewVersion goes on to fill the labels.
void TfrmRegisterUpdate::CheckForUpdate() {
    const UpdateAnswer answer = [this] {
        const BusyCursor busy;
        return checker->check();
    }();
    switch (answer.kind) {
    case UpdateAnswer::Kind::ConnectionError:
        pagina->setCurrentWidget(tabEroareConectare);
        return;
    case UpdateAnswer::Kind::UpToDate:
        pagina->setCurrentWidget(tabNuExistaUpdate);
        return;
    case UpdateAnswer::Kind::NewVersion:
        break;
    }
    // The labels show the running version and the offered one side by side, for example 10.0.9 and
    // 10.0.18.
    lblVersiuneLocala->setText(UpdateChecker::ownVersion());
    lblVersiuneServer->setText(answer.version);
    pagina->setCurrentWidget(tabExistaUpdate);
}

// On a failed Result the message is shown and the window stays on the progress page. A success
// other than Started does nothing more. On Started the dialog is accepted first, and only then
// does m_endProgram run.
void TfrmRegisterUpdate::DownloadAndApply() {
    const Result<UpdateInstaller::Outcome> applied = checker->apply(m_services.tempFolder());
    if (!applied) {
        m_services.message(this, applied.message());
        return;
    }
    // A cancelled update: the window is closing or closed.
    if (*applied == UpdateInstaller::Outcome::Started) {
        done(QDialog::Accepted);
        m_endProgram();
    }
}

// Repaints at once and runs pending events, so the new status shows even before control returns to
// the event loop.
void TfrmRegisterUpdate::showStatus(const QString& text) {
    txtMesaj->setText(text);
    txtMesaj->repaint();
    QCoreApplication::processEvents();
}

void TfrmRegisterUpdate::clientWorkBegin() {
    progres->setValue(0);
}

// When updateSize() is 0 the bar keeps its value, and the message repeats the bar's last
// percentage.
void TfrmRegisterUpdate::clientWork(qint64 bytesSoFar) {
    if (installer->updateSize() != 0)
        progres->setValue(progressPercent(bytesSoFar, installer->updateSize()));
    txtMesaj->setText(
        QStringLiteral("Descarcare fisiere de actualizare... %1%").arg(progres->value()));
    txtMesaj->repaint();
    progres->repaint();
}

// Sets the bar to full at the end even if the last chunk's percentage rounded below 100.
void TfrmRegisterUpdate::clientWorkEnd() {
    progres->setValue(100);
}

void TfrmRegisterUpdate::butRenunta1Click() {
    close();
}

void TfrmRegisterUpdate::butContinua1Click() {
    CheckForUpdate();
}

// Shared by the offer page's Renunta, Inchide and the download page's Renunta. close() also
// reaches FormClose through closeEvent, so the cancel is raised twice; CancelFlag::raise emits
// only once.
void TfrmRegisterUpdate::butRenunta2Click() {
    checker->cancel();
    close();
}

void TfrmRegisterUpdate::butContinua2Click() {
    pagina->setCurrentWidget(tabDownloadProgress);
    DownloadAndApply();
}

void TfrmRegisterUpdate::butRenunta5Click() {
    close();
}

// Retrying goes back to the start page, not straight to a new check; the user presses Continua
// again.
void TfrmRegisterUpdate::Button2Click() {
    pagina->setCurrentWidget(tabStart);
}

void TfrmRegisterUpdate::FormClose() {
    // A window closed at any step gives the update up, as "Renunta" does:
    // between two requests as much as during one.
    checker->cancel();
}

// Reached through close() and the title-bar close button.
void TfrmRegisterUpdate::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// Esc and done(Rejected) come here. Hiding a dialog sends no close event, so the cancel has to be
// repeated here.
void TfrmRegisterUpdate::reject() {
    FormClose();
    QDialog::reject();
}
