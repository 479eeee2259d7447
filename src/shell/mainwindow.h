// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "pagecommandtable.h"
#include "questionset.h"
#include "services.h"
#include "settings.h"

#include <QDialog>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

class BusyCursor;
class HtmlView;
class MainSession;
class PageCommandBridge;
class QAction;
class QLabel;
class QMenu;
class QFrame;
enum class ExportKind;

/// The main window over its MainSession, which holds the loaded set for the
/// whole run: shows the start page, the online archive (or the loaded-set
/// page) and the news, carries the menu from which every activity starts,
/// and answers the page commands of its three views.
class TfrmMain : public QMainWindow {
    Q_OBJECT

    // First, so that the references below have their session.
    MainSession* m_session = nullptr;

public:
    /// The windows opened from the main window that other parts of the
    /// program supply (the program's main() registers them).
    enum class Window { Learning, SelfTest, Exam, Export, Game, Update, History };
    /// Creates the window; the activities copy `owner.current_set`, read
    /// `owner.settings()` and reach the system through `owner.services()`.
    /// An empty result opens nothing.
    using WindowFactory = std::function<std::unique_ptr<QDialog>(TfrmMain& owner)>;

    /// Runs the start sequence (FormCreate), which loads the settings.
    /// `services` and `clock` outlive the window.
    explicit TfrmMain(Services& services, Clock& clock = SystemClock::instance(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// Supplies the window a command opens; until then the command says that
    /// the activity is not available yet.
    void setWindowFactory(Window window, WindowFactory factory);
    /// The silent update check the 3-second timer runs once; true opens the
    /// update window as "Actualizare" does.
    void setUpdateCheck(std::function<bool()> check);

    // Commands of the menu, the links and the pages.
    void LoadFromComputer();
    void ShowOnlineArchive();
    void DownloadSet(const QString& url);
    void ShowLoadedSetPage(const rec_grila& set);
    void OpenLearning();
    void OpenSelfTest();
    void OpenExam();
    void OpenExport();
    void openOptions(int tab);
    void openFormatHelp(int page);
    void mnFisiereExportInvatareClick();
    void mnFisiereExportTestareClick();

    /// Runs the loading window on `source`; a successful load is published.
    void openLoadingWindow(const QString& source);
    /// Takes a finished set as the loaded set: the loaded-set page and the
    /// commands that need a set.
    void publishSet(const rec_grila& set);

    /// The session's, as the activities read them.
    const rec_grila& current_set;
    const QString& current_source;
    const QString& archive_url;

    QFrame* panTitlu = nullptr;
    HtmlView* browserTitlu = nullptr;
    QFrame* panMain = nullptr;
    HtmlView* browser = nullptr;
    QFrame* panFooter = nullptr;
    HtmlView* browserFooter = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblFooter = nullptr;
    QLabel* linkFooter = nullptr;
    QLabel* lblScriptError = nullptr; ///< the last script error of a page, for a while

    QAction* mnFisiereIncarca = nullptr;
    QAction* mnFisiereDownload = nullptr;
    QAction* mnFisiereExportInvatare = nullptr;
    QAction* mnFisiereExportTestare = nullptr;
    QAction* mnFisiereIesire = nullptr;
    QMenu* mnActivitati = nullptr;
    QAction* mnActivitatiInvata = nullptr;
    QAction* mnActivitatiTesteaza = nullptr;
    QAction* mnActivitatiSimuleazaExamen = nullptr;
    QAction* mnActivitatiIstoric = nullptr;
    QAction* mnOptiuniModifica = nullptr;
    QAction* mnTetris = nullptr;
    QAction* mnAjutorActualizare = nullptr;
    QAction* mnAjutorHomePage = nullptr;
    QAction* mnAjutorForum = nullptr;
    QAction* mnAjutorTrimiteSugestie = nullptr;
    QAction* mnAjutorIntrebariFrecvente = nullptr;
    QAction* mnAjutorTermeniConditii = nullptr;
    QAction* mnAjutorDespre = nullptr;

    PageCommandBridge* bridge() const { return m_bridge; }
    Services& services() const { return m_services; }
    /// The clock the window and the activities it opens run on.
    Clock& clock() const { return m_clock; }
    MainSession& session() const { return *m_session; }
    /// The settings record of the run; the options dialog changes it in place,
    /// so windows holding this reference see what it saved.
    const rec_setari& settings() const;

private:
    void FormCreate();
    void buildLayout();
    void buildMenu();
    void connectCommands();
    void setSetCommandsEnabled(bool enabled);
    void showFooter(bool online);
    void openWindow(Window window);
    void exportToFile(ExportKind kind);
    void openSitePage(const QString& path);
    void showScriptError(const QString& text);
    void showChecking(bool checking);
    /// Runs one page command of the bridge.
    void runPageCommand(PageCommand command, const QStringList& args);

    Services& m_services;
    Clock& m_clock;
    PageCommandBridge* m_bridge = nullptr;
    std::map<Window, WindowFactory> m_factories;
    std::unique_ptr<BusyCursor> m_busy; ///< while the download check waits
};
