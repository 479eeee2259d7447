// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>

#include <array>

/// The game's pictures, drawn by the program itself.
namespace gamepictures {

constexpr int BlockSize = 20;

/// The dominant colours of the seven block pictures, picture k for kind k.
constexpr std::array<QRgb, 7> BlockColours{
    qRgb(31, 221, 249), qRgb(255, 25, 217),  qRgb(249, 231, 31), qRgb(25, 255, 64),
    qRgb(102, 25, 255), qRgb(178, 178, 178), qRgb(249, 52, 31)};

/// A bevelled 20 x 20 block in `colour`: light edges top and left, dark
/// edges bottom and right.
QPixmap block(QColor colour);
/// The window's background (517 x 420).
QPixmap windowBackground();
/// The board's backdrop (242 x 380): the well's walls and floor around a
/// dark field with a faint grid of its cells.
QPixmap boardBackdrop();
/// The frame of a side panel (90 x 110).
QPixmap panelFrame();

} // namespace gamepictures
