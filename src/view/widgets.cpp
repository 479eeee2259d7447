// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

// Sets a pixel size rather than a point size.
QFont tahomaFont(int pixelSize) {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(pixelSize);
    return tahoma;
}

QFrame* grayPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    // Needed for the Window color set below to be painted at all.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    panel->setPalette(palette);
    return panel;
}

QLabel* linkLabel(const QString& text, QWidget* parent, bool bold) {
    auto* label = new QLabel(parent);
    // Escaping makes any markup in the text show as typed; bold only adds a font-weight
    // declaration to the same style attribute.
    label->setText(
        QStringLiteral("<a href=\"#\" style=\"color:#0000ff; text-decoration:underline;"
                       "%1\">%2</a>")
            .arg(bold ? QStringLiteral(" font-weight:bold;") : QString(), text.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void centerOnScreen(QWidget* window, const QScreen* screen) {
    // With neither screen the window stays where it is.
    if (!screen)
        screen = window->screen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

BusyCursor::BusyCursor() {
    // Override cursors stack, so nested objects each restore only their own.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}
