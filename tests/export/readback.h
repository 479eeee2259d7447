// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files.h"

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>

/// The text of a PDF file page by page, as `pdftotext -layout` (poppler-utils)
/// lays it out; empty when pdftotext cannot be run or fails.
inline QStringList pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    // Every page ends with a form feed, the last one too.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/// The non-empty lines of a page, trimmed, with the runs of spaces that
/// separate a left and a right text kept as they are.
inline QStringList pageLines(const QString& page) {
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
        const QString text = line.trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

/// The header line of a page split into the left text and the page number,
/// or the footer line into host and date: two texts apart by several spaces.
inline QStringList leftAndRight(const QString& line) {
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    return line.split(gap);
}

/// A word of a PDF page and its box, in points from the page's top left.
struct PdfWord {
    int page = 0; ///< 0-based
    QRectF box;
    QString text;
};

/// Every word of a PDF file with its box (`pdftotext -bbox`), and the size of
/// its first page; no words when pdftotext cannot be run or fails.
inline QList<PdfWord> pdfWords(const QString& path, QSizeF* pageSize = nullptr) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    static const QRegularExpression pageTag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    static const QRegularExpression wordTag(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = -1;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (const QRegularExpressionMatch m = pageTag.match(line); m.hasMatch()) {
            if (++page == 0 && pageSize)
                *pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else if (const QRegularExpressionMatch w = wordTag.match(line); w.hasMatch()) {
            const QPointF topLeft(w.captured(1).toDouble(), w.captured(2).toDouble());
            const QPointF bottomRight(w.captured(3).toDouble(), w.captured(4).toDouble());
            words << PdfWord{page, QRectF(topLeft, bottomRight), w.captured(5)};
        }
    }
    return words;
}
