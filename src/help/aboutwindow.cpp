// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"

#include "clock.h"
#include "helptexts.h"
#include "services.h"
#include "widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

// The picture lives in this static library's resources, which a program
// linking it would otherwise leave out.
static void initHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace {

QLabel* label(const char* name, int x, int y, QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setObjectName(QLatin1String(name));
    text->move(x, y);
    return text;
}

} // namespace

TfrmSetariDespre::TfrmSetariDespre(Services& services, const Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services) {
    // The resource must be registered before ":/help/product.png" is loaded below.
    initHelpResources();
    setFixedSize(500, 360);
    const QFont tahoma = tahomaFont();
    setFont(tahoma);

    img = label("img", 10, 10, this);
    img->resize(70, 280);
    img->setAlignment(Qt::AlignCenter);
    img->setPixmap(QPixmap(QStringLiteral(":/help/product.png")));

    txtTitlu = label("txtTitlu", 94, 10, this);
    QFont bold = tahoma;
    bold.setBold(true);
    txtTitlu->setFont(bold);
    lblRights = label("lblRights", 94, 28, this);
    // the links start at 216 or, with a wider font, just after their captions
    auto* links = new QWidget(this);
    links->move(94, 96);
    auto* grid = new QGridLayout(links);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Column 0's minimum is 216 - 94 - 4 = 118, so with the 4-pixel spacing the links start at 94
    // + 118 + 4 = 216 in the dialog.
    grid->setColumnMinimumWidth(0, 216 - 94 - grid->horizontalSpacing());
    // The captions and links start at (0, 0); the grid positions them.
    Label3 = label("Label3", 0, 0, links);
    Label4 = label("Label4", 0, 0, links);
    lblLinkCompany = addLink("lblLinkCompany", links);
    lblLinkProduct = addLink("lblLinkProduct", links);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(lblLinkCompany, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(lblLinkProduct, 1, 1);

    auto* Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // A one-pixel-high frame, coloured through its style sheet, serves as the blue dividing line.
    Shape1->setGeometry(8, 300, 484, 1);
    Shape1->setStyleSheet(QStringLiteral("background-color: rgb(0, 128, 255);"));

    lblWarning = label("lblWarning", 8, 310, this);
    lblWarning->setWordWrap(true);
    QFont sansSerif(QStringLiteral("MS Sans Serif"));
    sansSerif.setPixelSize(11);
    lblWarning->setFont(sansSerif);
    lblWarning->setStyleSheet(QStringLiteral("color: black;"));
    // At a fixed 381 pixels, the wrapped warning ends at x 389, left of the button at 398.
    lblWarning->setFixedWidth(381);

    butInchide = new QPushButton(QStringLiteral("Inchide"), this);
    butInchide->setObjectName(QStringLiteral("butInchide"));
    butInchide->setGeometry(398, 310, 95, 25);
    connect(butInchide, &QPushButton::clicked, this, &QDialog::reject);

    // The year comes from the given clock, so the rights notice follows whatever time that clock
    // reports.
    FormCreate(clock.now().date().year());
}

QLabel* TfrmSetariDespre::addLink(const char* name, QWidget* parent) {
    QLabel* link = label(name, 0, 0, parent);
    // The underlined font starts from the dialog's Tahoma font, so links match the captions beside
    // them.
    QFont underlined = font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    link->setStyleSheet(QStringLiteral("color: rgb(59, 103, 157);"));
    link->setCursor(Qt::PointingHandCursor);
    // The filter sends the link's mouse events to this dialog's eventFilter, which turns a left
    // release into a click.
    link->installEventFilter(this);
    return link;
}

// The labels are created without a size, so each is fitted to its text after the text is set. The
// links container is fitted last, once its grid knows the final widths.
void TfrmSetariDespre::FormCreate(int year) {
    setWindowTitle(QStringLiteral("Despre ") + productTitle());
    txtTitlu->setText(productTitle());
    lblRights->setText(rightsNotice(year));
    Label3->setText(QStringLiteral("Pagina web companie:"));
    Label4->setText(QStringLiteral("Pagina web produs:"));
    lblLinkCompany->setText(companyWebSite());
    lblLinkProduct->setText(productWebSite());
    lblWarning->setText(legalWarning());
    for (QLabel* text :
         {txtTitlu, lblRights, Label3, Label4, lblLinkCompany, lblLinkProduct, lblWarning})
        text->adjustSize();
    Label3->parentWidget()->adjustSize();
}

bool TfrmSetariDespre::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblLinkCompany)
            lblLinkCompanyClick();
        else if (watched == lblLinkProduct)
            lblLinkProductClick();
    }
    // The base class's result is returned, so releases on the links still reach the labels
    // themselves.
    return QDialog::eventFilter(watched, event);
}

// The label's own text is what opens, so the link is always the one shown.
void TfrmSetariDespre::lblLinkCompanyClick() {
    m_services.openUrl(QUrl(lblLinkCompany->text()));
}

void TfrmSetariDespre::lblLinkProductClick() {
    m_services.openUrl(QUrl(lblLinkProduct->text()));
}
