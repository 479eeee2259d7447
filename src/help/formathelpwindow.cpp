// SPDX-License-Identifier: GPL-3.0-or-later
#include "formathelpwindow.h"

#include "helptexts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Builds a read-only plain text box that holds the lines joined with newlines, names it and places
// it at an absolute geometry inside `parent`. The parent owns the box through Qt's parent-child
// link, so the caller never deletes it.
QPlainTextEdit* memo(const char* name, const QStringList& lines, const QRect& place,
                     QWidget* parent) {
    auto* box = new QPlainTextEdit(lines.join(u'\n'), parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setGeometry(place);
    return box;
}

// Same as memo, but with a 15-pixel Verdana font. The template and both examples use it, while the
// notes keep the dialog's small font.
QPlainTextEdit* verdanaMemo(const char* name, const QStringList& lines, const QRect& place,
                            QWidget* parent) {
    QPlainTextEdit* box = memo(name, lines, place, parent);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(15);
    box->setFont(font);
    return box;
}

} // namespace

// The `page` argument picks the starting tab by its enum value used as a tab index. The enum order
// must therefore stay the same as the order of the addTab calls below.
TfrmHelpExemple::TfrmHelpExemple(Page page, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Formatul standard"));
    // Every geometry below is an absolute pixel position inside this fixed 634 by 614 client area,
    // so changing the size means moving the tab widget and the buttons by hand.
    setFixedSize(634, 614);
    QFont small = font(); // the fixed button widths are made for a small dialog font
    small.setPixelSize(11);
    setFont(small);

    // The tab widget fills the area above the row of buttons, which all sit at y 567.
    pagina = new QTabWidget(this);
    pagina->setObjectName(QStringLiteral("pagina"));
    pagina->setGeometry(8, 8, 619, 553);
    tabMain = buildMain();
    // buildExample stores the new box through its reference parameter, so Memo6 and Memo7 are set
    // here. The first example labels its answers "A." to "C.", the second "a." to "c.".
    tabExemplu1 = buildExample(Memo6, "Memo6", false);
    tabExemplu2 = buildExample(Memo7, "Memo7", true);
    tabExemplu1->setObjectName(QStringLiteral("tabExemplu1"));
    tabExemplu2->setObjectName(QStringLiteral("tabExemplu2"));
    pagina->addTab(tabMain, QStringLiteral("Descrierea formatului standard"));
    pagina->addTab(tabExemplu1, QStringLiteral("Exemplu 1"));
    pagina->addTab(tabExemplu2, QStringLiteral("Exemplu 2"));

    butMain = addButton("butMain", QStringLiteral("Vezi formatul standard"), {8, 567, 130, 25});
    butExemplu1 = addButton("butExemplu1", QStringLiteral("Vezi exemplul 1"), {152, 567, 98, 25});
    butExemplu2 = addButton("butExemplu2", QStringLiteral("Vezi exemplul 2"), {264, 567, 98, 25});
    Inchide = addButton("Inchide", QStringLiteral("Inchide"), {552, 567, 75, 25});

    // Each button switches to its own page. The resulting currentChanged signal then runs
    // paginaShow, which disables that button.
    connect(butMain, &QPushButton::clicked, this, [this] { pagina->setCurrentWidget(tabMain); });
    connect(butExemplu1, &QPushButton::clicked, this,
            [this] { pagina->setCurrentWidget(tabExemplu1); });
    connect(butExemplu2, &QPushButton::clicked, this,
            [this] { pagina->setCurrentWidget(tabExemplu2); });
    // Closing through reject makes exec() return QDialog::Rejected, the same as the title bar's
    // close button.
    connect(Inchide, &QPushButton::clicked, this, &QDialog::reject);
    // This is connected before the starting page is set, so that starting on page 1 or 2 already
    // updates the buttons through the signal.
    connect(pagina, &QTabWidget::currentChanged, this, &TfrmHelpExemple::paginaShow);

    // For example, Page::Exemplu2 becomes index 2, the third tab added above.
    pagina->setCurrentIndex(int(page));
    paginaShow(pagina->currentIndex()); // no change signal when the first page stays
}

// The page is created without a parent; addTab later makes the tab widget its owner.
QWidget* TfrmHelpExemple::buildMain() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMain"));
    Memo4 = verdanaMemo("Memo4", formatTemplateLines(), {16, 16, 577, 289}, page);

    auto* title = new QLabel(QStringLiteral("Note explicative:"), page);
    title->setObjectName(QStringLiteral("Label3"));
    title->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    title->move(16, 325);

    Memo5 = memo("Memo5", formatNotesLines(), {16, 352, 577, 153}, page);
    // Without a frame and with an unfilled viewport, the notes look like plain text on the page
    // rather than like an edit box.
    Memo5->setFrameShape(QFrame::NoFrame);
    Memo5->viewport()->setAutoFillBackground(false);
    return page;
}

// Returns the new page and writes the box into `example`; the caller gives the page its object
// name.
QWidget* TfrmHelpExemple::buildExample(QPlainTextEdit*& example, const char* memoName,
                                       bool lowerCaseLabels) {
    auto* page = new QWidget;
    example = verdanaMemo(memoName, formatExampleLines(lowerCaseLabels), {16, 16, 577, 425}, page);
    return page;
}

// With autoDefault off, none of the buttons becomes the default button that the Enter key would
// press in the dialog.
QPushButton* TfrmHelpExemple::addButton(const char* name, const QString& caption,
                                        const QRect& place) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// The index is compared with each Page value. For index 1, butExemplu1 is disabled while butMain
// and butExemplu2 are enabled.
void TfrmHelpExemple::paginaShow(int index) {
    butMain->setEnabled(index != int(Page::Main));
    butExemplu1->setEnabled(index != int(Page::Exemplu1));
    butExemplu2->setEnabled(index != int(Page::Exemplu2));
}
