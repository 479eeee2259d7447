// SPDX-License-Identifier: GPL-3.0-or-later
#include "printlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <limits>

namespace {

// Distances from the paper's edge, in millimetres. The corner texts keep off
// the edge that printers cannot reach; the text body stays clear of them.
constexpr qreal cornerInset = 8;
constexpr qreal bodyInsetTop = 15;
constexpr qreal bodyInsetBottom = 15;
constexpr qreal bodyInsetSide = 12;

constexpr qreal bodyPointSize = 10;
constexpr qreal cornerPointSize = 8;

/// The places on a page, in device pixels.
struct PageFrame {
    QRectF corners; ///< the corner texts stand at this rectangle's corners
    QRectF body;    ///< one page of the document's text
};

PageFrame pageFrame(const QPagedPaintDevice& device) {
    const qreal perMmX = device.logicalDpiX() / 25.4;
    const qreal perMmY = device.logicalDpiY() / 25.4;
    const QRectF page(0, 0, device.width(), device.height());
    return {page.adjusted(cornerInset * perMmX, cornerInset * perMmY, -cornerInset * perMmX,
                          -cornerInset * perMmY),
            page.adjusted(bodyInsetSide * perMmX, bodyInsetTop * perMmY, -bodyInsetSide * perMmX,
                          -bodyInsetBottom * perMmY)};
}

/// Tahoma where it exists, else the sans-serif face the system gives for it,
/// as the program's views show pages.
QFont sansFont(qreal pointSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

/// Where a frame's content starts in the document: the layout places the
/// blocks of a frame (a table, say) relative to the frame.
QPointF frameOrigin(const QTextDocument& document, QTextFrame* frame) {
    QPointF origin;
    for (; frame && frame != document.rootFrame(); frame = frame->parentFrame())
        origin += document.documentLayout()->frameBoundingRect(frame).topLeft();
    return origin;
}

/// One line of the laid out document, where it stands in the document.
struct PlacedLine {
    QTextLine line;
    QPointF origin; ///< of its block's layout
    QRectF place;
};

/// Every line of the document, top to bottom.
QList<PlacedLine> documentLines(const QTextDocument& document) {
    QList<PlacedLine> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin =
            frameOrigin(document, QTextCursor(block).currentFrame()) + layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append({line, origin, line.rect().translated(origin)});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const PlacedLine& a, const PlacedLine& b) {
        return a.place.top() < b.place.top();
    });
    return lines;
}

/// Where each page starts in the document: a page takes the lines that fit
/// in it whole, and the next one starts at the top of the first line that
/// does not. A line taller than a page gets a page of its own.
QList<qreal> pageStarts(const QList<PlacedLine>& lines, qreal pageHeight) {
    QList<qreal> starts{lines.isEmpty() ? 0 : qMin<qreal>(0, lines.constFirst().place.top())};
    for (;;) {
        const qreal start = starts.constLast();
        qreal next = std::numeric_limits<qreal>::max();
        qreal below = std::numeric_limits<qreal>::max(); // the first line after `start`
        for (const PlacedLine& line : lines) {
            if (line.place.top() > start)
                below = qMin(below, line.place.top());
            if (line.place.top() >= start && line.place.bottom() > start + pageHeight)
                next = qMin(next, line.place.top());
        }
        if (next == std::numeric_limits<qreal>::max())
            return starts;
        starts.append(next > start ? next : below);
        if (starts.constLast() == std::numeric_limits<qreal>::max()) {
            starts.removeLast();
            return starts;
        }
    }
}

void paintBodyPage(QPainter& painter, const QList<PlacedLine>& lines, const QRectF& body,
                   qreal start, qreal end) {
    painter.save();
    painter.translate(body.left(), body.top() - start);
    painter.setPen(Qt::black);
    for (const PlacedLine& line : lines) {
        if (line.place.top() >= start && line.place.top() < end)
            line.line.draw(&painter, line.origin);
    }
    painter.restore();
}

void paintCorners(QPainter& painter, const QRectF& corners, const PageTexts& texts,
                  const QString& pageNumber) {
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal gap = metrics.averageCharWidth() * 4;
    // A long name gives way to the page number, never the other way round.
    const auto leftText = [&](const QString& text, const QString& right) {
        return metrics.elidedText(text, Qt::ElideRight,
                                  corners.width() - metrics.horizontalAdvance(right) - gap);
    };
    painter.setPen(Qt::black);
    painter.drawText(corners, Qt::AlignTop | Qt::AlignLeft, leftText(texts.title, pageNumber));
    painter.drawText(corners, Qt::AlignTop | Qt::AlignRight, pageNumber);
    painter.drawText(corners, Qt::AlignBottom | Qt::AlignLeft, leftText(texts.host, texts.date));
    painter.drawText(corners, Qt::AlignBottom | Qt::AlignRight, texts.date);
}

} // namespace

QString pageNumberText(int page, int pageCount) {
    return QStringLiteral("Pagina %1 / %2").arg(page).arg(pageCount);
}

void setPrintPageLayout(QPagedPaintDevice& device) {
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int printDocument(QPagedPaintDevice& device, const QString& html, const PageTexts& texts) {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const PageFrame frame = pageFrame(device);

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDefaultFont(sansFont(bodyPointSize));
    QTextOption wrapping = document.defaultTextOption();
    // A word wider than the page breaks instead of running off the paper.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrapping);
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(frame.body.width());

    // The document is laid out as one long page and cut into pages here,
    // between lines: each line is drawn on its page only, whole.
    const QList<PlacedLine> lines = documentLines(document);
    QList<qreal> starts = pageStarts(lines, frame.body.height());
    const int pageCount = int(starts.size());
    starts.append(std::numeric_limits<qreal>::max());
    painter.setFont(sansFont(cornerPointSize));
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !device.newPage())
            return 0;
        paintBodyPage(painter, lines, frame.body, starts.at(page), starts.at(page + 1));
        paintCorners(painter, frame.corners, texts, pageNumberText(page + 1, pageCount));
    }
    return painter.end() ? pageCount : 0;
}

Result<void> writePdf(const QString& path, const QString& html, const PageTexts& texts) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(saveFailedMessage(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        setPrintPageLayout(writer);
        writer.setTitle(texts.title);
        writer.setCreator(QStringLiteral("Quizora"));
        if (printDocument(writer, html, texts) == 0) {
            file.cancelWriting();
            return fail(saveFailedMessage(path, file.errorString()));
        }
    }
    if (!file.commit())
        return fail(saveFailedMessage(path, file.errorString()));
    return {};
}
