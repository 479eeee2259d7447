// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QString>
#include <QStringList>

/// The program's version as the main window shows it: the project's version,
/// which the about window shows too.
inline constexpr auto programVersion = QUIZORA_VERSION;

/// The outside forum the link under the main view opens (and names by its host).
inline constexpr auto forumWebSite = "https://forum.corvant.ro/";

/// The start page of the title view, line by line.
QStringList startPageLines();

/// The loaded-set page of the main view, line by line: the set's name (HTML-
/// escaped, so a name like "a<b" shows as it is), its statistics without the
/// exclusive words for an exam of the given size, and the buttons and links
/// that start the activities and open the options. They carry no handler:
/// each is marked with its command and `commandToken`, the page's token
/// (see HtmlView::writeCommandPage).
QStringList loadedSetPageLines(const rec_grila& set, int examQuestions, int answerPoints,
                               const QString& commandToken);

/// A page's lines as the view gets them: joined by CR LF.
QString joinPageLines(const QStringList& lines);

/// The archive page address: the server's "/app_tests.php?versiune=3&app_clnt="
/// followed by the client identifier.
QString archivePageUrl(const QString& server, const QString& clientId);

/// The news page address: the server's "/noutati?app_clnt=" and the client identifier.
QString newsPageUrl(const QString& server, const QString& clientId);
