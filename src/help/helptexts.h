// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The texts of the format help and the about window, kept apart from the
/// windows so that they can be checked against the reader.

/// "Quizora 10.0.16": the product's name and version as the windows show them.
QString productTitle();

/// The template of a question-set file: two question blocks with placeholders.
QStringList formatTemplateLines();

/// The notes under the template, one text per line.
QStringList formatNotesLines();

/// A small set of three history questions in the standard format, with the
/// answers labelled "A.", "B.", "C." or, for `lowerCaseLabels`, "a.", "b.", "c.".
QStringList formatExampleLines(bool lowerCaseLabels);

/// The maker's rights notice for the years from 2009 to `currentYear`.
QString rightsNotice(int currentYear);

/// The legal warning of the about window.
QString legalWarning();

/// The web sites named in the about window.
QString companyWebSite();
QString productWebSite();
