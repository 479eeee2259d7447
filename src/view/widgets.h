// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QFrame;
class QLabel;
class QScreen;
class QString;
class QWidget;

/// Gives `widget` the object name tests and the windows find it by.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/// Tahoma at `pixelSize` pixels, the face of the windows' own controls.
QFont tahomaFont(int pixelSize = 11);

/// A borderless gray panel; a view placed one pixel inside it gets a gray edge.
QFrame* grayPanel(QWidget* parent = nullptr);

/// A label showing `text` as a blue underlined link with a hand cursor; its
/// clicks arrive through QLabel::linkActivated.
QLabel* linkLabel(const QString& text, QWidget* parent = nullptr, bool bold = false);

/// Moves `window` to the middle of the available area of `screen`, or of the
/// window's own screen when none is given.
void centerOnScreen(QWidget* window, const QScreen* screen = nullptr);

/// The busy cursor over the whole application for as long as the object lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
