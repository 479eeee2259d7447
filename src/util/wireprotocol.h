// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program and the product web server say to each other: paths,
// query and form fields, and the answers' texts. Both sides (and their
// tests) spell them from here only; the program's installed copies speak
// exactly this, so none of it may change.

#include <QLatin1String>
#include <QString>

namespace wire {

// The archive page; the same address stores an exam's result.
inline constexpr QLatin1String archivePath("/app_tests.php");
/// The page version the program asks for ("versiune=3").
inline constexpr QLatin1String versionField("versiune");
inline constexpr QLatin1String archiveVersion("3");
/// The installation's client identifier, on every page and in the update check.
inline constexpr QLatin1String clientIdField("app_clnt");
/// The archive's search box.
inline constexpr QLatin1String searchField("cauta");

// An exam's result, added to the archive address by a GET.
inline constexpr QLatin1String publishField("set_rezultat_simulator_examen");
inline constexpr QLatin1String publishFlag("1");
/// The set's online id; empty for a set loaded from a local file.
inline constexpr QLatin1String setIdField("id_test");
inline constexpr QLatin1String scoreField("punctaj");
/// "MMmSSs", at least two digits of minutes.
inline constexpr QLatin1String durationField("durata");
/// The publish answer's body: stored, or not.
inline constexpr QLatin1String publishStored("1");
inline constexpr QLatin1String publishRefused("0");

// A set's download: "/grile/Drept+penal.txt?get=17", "+" for a blank.
inline constexpr QLatin1String setPrefix("/grile/");
inline constexpr QLatin1String setSuffix(".txt");
inline constexpr QLatin1String setDownloadIdField("get");

/// The small news page of the main window's footer.
inline constexpr QLatin1String newsPath("/noutati");

// The update service: a POSTed form with the client identifier, answered
// "OK|-|version|-|address"; releases are served below releasePrefix, each
// with its signature beside it.
inline constexpr QLatin1String updateCheckPath("/orbitdesk/online/update_check.php");
inline constexpr QLatin1String releasePrefix("/orbitdesk/online/descarcare/");
inline constexpr QLatin1String signatureSuffix(".sig");
inline constexpr QLatin1String answerOk("OK");
inline constexpr QLatin1String answerError("EROARE");
inline constexpr QLatin1String answerSeparator("|-|");

// The archive page's commands to the program: "window.external.<name>(...)".
inline constexpr QLatin1String commandObject("window.external.");
inline constexpr QLatin1String loadCommand("xload");
inline constexpr QLatin1String standardCommand("xstandard");
inline constexpr QLatin1String exportCommand("xexport");
/// Takes the set's address and the archive page's own.
inline constexpr QLatin1String downloadCommand("xdownload");

/// "<base>/app_tests.php?versiune=3&app_clnt=<clientId>".
inline QString archiveUrl(const QString& base, const QString& clientId) {
    return base + archivePath + u'?' + versionField + u'=' + archiveVersion + u'&' + clientIdField +
           u'=' + clientId;
}

/// "<base>/noutati?app_clnt=<clientId>".
inline QString newsUrl(const QString& base, const QString& clientId) {
    return base + newsPath + u'?' + clientIdField + u'=' + clientId;
}

/// The path and query of a set's download: "/grile/Drept+penal.txt?get=17".
inline QString setDownloadPath(const QString& name, qint64 id) {
    QString segment = name;
    segment.replace(u' ', u'+');
    return QString(setPrefix) + segment + setSuffix + u'?' + setDownloadIdField + u'=' +
           QString::number(id);
}

/// The update check's form: "app_clnt=<clientId>".
inline QString updateCheckForm(const QString& clientId) {
    return QString(clientIdField) + u'=' + clientId;
}

/// The update service's answer offering `version` at `url` (empty: none).
inline QString updateAnswer(const QString& version, const QString& url) {
    return QString(answerOk) + answerSeparator + version + answerSeparator + url;
}

/// The update service's answer when it cannot tell.
inline QString updateFailure(const QString& message) {
    return QString(answerError) + answerSeparator + message;
}

} // namespace wire
