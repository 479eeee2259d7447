// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamepictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace gamepictures {

namespace {

constexpr int BoardWidth = 242;
constexpr int BoardHeight = 380;
constexpr int FieldRight = 220;  // first pixel of the right wall
constexpr int FieldBottom = 360; // first pixel of the floor
constexpr int Bevel = 3;

// Light edges top and left, dark ones bottom and right, `width` pixels wide.
void drawBevel(QPainter& painter, const QRect& rect, const QColor& light, const QColor& dark,
               int width) {
    // Right and bottom are taken one past the rect's last pixel, because QRect::right() and
    // bottom() are inclusive and the polygons need the outer edges. For a 20 x 20 rect at the
    // origin with width 3, the light polygon runs (0,0), (20,0), (17,3), (3,3), (3,17), (0,20): an
    // L-shaped top-and-left strip with mitred corners.
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right() + 1;
    const int b = rect.bottom() + 1;
    // With no pen only the brush fills each polygon, so no outline widens the strips beyond
    // `width`.
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawPolygon(
        QPolygon({QPoint(l, t), QPoint(r, t), QPoint(r - width, t + width),
                  QPoint(l + width, t + width), QPoint(l + width, b - width), QPoint(l, b)}));
    painter.setBrush(dark);
    painter.drawPolygon(
        QPolygon({QPoint(r, b), QPoint(l, b), QPoint(l + width, b - width),
                  QPoint(r - width, b - width), QPoint(r - width, t + width), QPoint(r, t)}));
}

// Wall and floor cells: a flat grey-blue fill with a 2-pixel raised bevel.
void drawWallStone(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, QColor(92, 96, 118));
    drawBevel(painter, rect, QColor(150, 154, 176), QColor(48, 50, 66), 2);
}

} // namespace

// The block is painted in layers: a flat fill, then a gradient on the inner square, then the bevel
// over the border. With BlockSize 20 and Bevel 3, the inner square is (3,3) sized 14 x 14, shading
// from 125% brightness at its top-left to `colour` at its bottom-right.
QPixmap block(QColor colour) {
    QPixmap picture(BlockSize, BlockSize);
    QPainter painter(&picture);
    const QRect inner(Bevel, Bevel, BlockSize - 2 * Bevel, BlockSize - 2 * Bevel);
    QLinearGradient face(inner.topLeft(), inner.bottomRight());
    face.setColorAt(0, colour.lighter(125));
    face.setColorAt(1, colour);
    painter.fillRect(picture.rect(), colour);
    painter.fillRect(inner, face);
    drawBevel(painter, picture.rect(), colour.lighter(160), colour.darker(190), Bevel);
    return picture;
}

QPixmap windowBackground() {
    QPixmap picture(517, 420);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(24, 36, 92));
    sky.setColorAt(1, QColor(68, 22, 88));
    painter.fillRect(picture.rect(), sky);
    // Soft diagonal bands for a little depth.
    painter.setPen(QPen(QColor(255, 255, 255, 14), 18));
    // Starting at minus the height lets the 45-degree lines that begin left of the picture still
    // cross its lower-left part. Each line runs from (x, bottom) up to (x + height, 0), one every
    // 60 pixels, at an alpha of 14 out of 255.
    for (int x = -picture.height(); x < picture.width(); x += 60)
        painter.drawLine(x, picture.height(), x + picture.height(), 0);
    return picture;
}

QPixmap boardBackdrop() {
    QPixmap picture(BoardWidth, BoardHeight);
    QPainter painter(&picture);
    // The dark base stays visible only in the top 20-pixel band, the entry row, which gets neither
    // field nor wall.
    painter.fillRect(picture.rect(), QColor(10, 12, 30));
    QLinearGradient well(0, BlockSize, 0, FieldBottom);
    well.setColorAt(0, QColor(14, 20, 52));
    well.setColorAt(1, QColor(26, 30, 78));
    // The field spans pixels 20 to 219 across and 20 to 359 down: 10 columns by 17 rows of 20
    // pixels.
    const QRect field(BlockSize, BlockSize, FieldRight - BlockSize, FieldBottom - BlockSize);
    painter.fillRect(field, well);
    painter.setPen(QColor(40, 48, 96));
    // The lines at x 220 and y 360 fall on the right wall and on the floor, which are drawn next
    // and cover them.
    for (int x = field.left(); x <= FieldRight; x += BlockSize)
        painter.drawLine(x, field.top(), x, FieldBottom - 1);
    for (int y = field.top(); y <= FieldBottom; y += BlockSize)
        painter.drawLine(field.left(), y, FieldRight - 1, y);
    // Side stones go from y 20 down to the floor, so the stones at y 360 form the floor's corners;
    // the right wall is 22 pixels wide, not 20.
    for (int y = BlockSize; y < BoardHeight; y += BlockSize) {
        drawWallStone(painter, QRect(0, y, BlockSize, BlockSize));
        drawWallStone(painter, QRect(FieldRight, y, BoardWidth - FieldRight, BlockSize));
    }
    for (int x = BlockSize; x < FieldRight; x += BlockSize)
        drawWallStone(painter, QRect(x, FieldBottom, BlockSize, BoardHeight - FieldBottom));
    return picture;
}

QPixmap panelFrame() {
    QPixmap picture(90, 110);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), Qt::black);
    drawBevel(painter, picture.rect(), QColor(196, 200, 220), QColor(60, 62, 84), 4);
    // The inner bevel sits 6 pixels in, with dark and light swapped, so the panel reads as a
    // raised rim around a sunken area.
    drawBevel(painter, picture.rect().adjusted(6, 6, -6, -6), QColor(40, 42, 60),
              QColor(120, 124, 150), 2);
    return picture;
}

} // namespace gamepictures
