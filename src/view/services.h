// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

class QWidget;

/// The file types the program's open and save dialogs offer, named in Romanian.
inline constexpr QLatin1StringView kTextFilesFilter{"Fisiere text (*.txt)"};
inline constexpr QLatin1StringView kHtmlFilesFilter{"Fisiere HTML (*.html)"};
inline constexpr QLatin1StringView kPdfFilesFilter{"Fisiere PDF (*.pdf)"};
inline constexpr QLatin1StringView kCsvFilesFilter{"Fisiere CSV (*.csv)"};

/// What a file dialog asks for. `fileName` is the proposed name (or path);
/// `filter` is a Qt name filter such as kTextFilesFilter.
struct FileDialogRequest {
    QString caption;
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

/// Which button of a question box Enter presses. A question whose "yes"
/// deletes or replaces something takes `No`, so that a second Enter after
/// the button that asked it loses nothing.
enum class DefaultAnswer { Yes, No };

/// Everything a window needs from the system: message boxes, file dialogs,
/// opening a web page, the clock. Every window gets the one object of the
/// program in its constructor; tests derive from it so that nothing waits on
/// a modal box, opens a browser or depends on the time of day.
class Services {
public:
    virtual ~Services() = default;

    /// Whether the computer has a network connection.
    virtual bool isOnline();
    /// An information box with OK; `title` empty gives the program's name.
    virtual void message(QWidget* parent, const QString& text, const QString& title = {});
    /// The same as a warning box.
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {});
    /// A question box with "Yes" and "No"; true for "Yes".
    virtual bool ask(QWidget* parent, const QString& text, const QString& title = {});
    /// A question box whose two buttons carry `yes` and `no` (such as "Da" and
    /// "Nu"); true for `yes`. Closing the box and Esc answer `no`; Enter
    /// answers `preferred`.
    virtual bool askWith(QWidget* parent, const QString& text, const QString& yes,
                         const QString& no, DefaultAnswer preferred = DefaultAnswer::Yes);
    /// A line of text from the user (for instance a name); empty when cancelled.
    virtual QString askText(QWidget* parent, const QString& title, const QString& label,
                            const QString& proposed);
    /// The open dialog; the chosen path, or empty when cancelled.
    virtual QString openFile(QWidget* parent, const FileDialogRequest& request);
    /// The save dialog; the chosen path, or empty when cancelled. Does not ask
    /// before replacing an existing file.
    virtual QString saveFile(QWidget* parent, const FileDialogRequest& request);
    /// Opens a web page in the default browser.
    virtual void openUrl(const QUrl& url);
    /// The local date and time.
    virtual QDateTime now() const;
    /// The folder of temporary files: TEMP, else the system's.
    virtual QString tempFolder() const;

    /// The program's title, which message boxes without a title of their own
    /// carry ("Quizora" at start, the main window's caption afterwards).
    void setApplicationTitle(const QString& title) { m_applicationTitle = title; }
    const QString& applicationTitle() const { return m_applicationTitle; }

private:
    /// A modal QMessageBox with the program's title when `title` is empty.
    int showBox(QWidget* parent, int icon, const QString& text, const QString& title, int buttons);

    QString m_applicationTitle = QStringLiteral("Quizora");
};
