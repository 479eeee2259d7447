// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ansitext.h"

#include <QString>

class QPagedPaintDevice;

/// The texts printed at the corners of every page besides the page number,
/// which stands top right as "Pagina p / P".
struct PageTexts {
    QString title; ///< top left: the set's name
    QString host;  ///< bottom left: the product site's host
    QString date;  ///< bottom right: the date in the user's short format
};

/// "Pagina 3 / 12".
QString pageNumberText(int page, int pageCount);

/// The page settings every print starts from: margins 0, portrait.
void setPrintPageLayout(QPagedPaintDevice& device);

/// Lays `html` out on the device's pages between a header and a footer band,
/// never splitting a line between two pages, and paints the page texts at the
/// four corners of every page. Returns the number of pages printed, 0 when
/// the device could not be painted on.
int printDocument(QPagedPaintDevice& device, const QString& html, const PageTexts& texts);

/// Prints `html` as printDocument does to an A4 PDF file at `path`. An
/// existing file is replaced only once the new one is complete.
Result<void> writePdf(const QString& path, const QString& html, const PageTexts& texts);
