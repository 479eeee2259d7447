// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"
#include "updatecheck.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;
class UpdateChecker;
class UpdateInstaller;
struct rec_setari;

/// The update window (" Actualizare"): its pages, and the buttons that lead
/// through an UpdateChecker, which does the work.
class TfrmRegisterUpdate : public QDialog {
    Q_OBJECT
public:
    /// Every check reads the server, the client identifier and the proxy of
    /// `settings` as they are then; `services` and `settings` outlive the window.
    TfrmRegisterUpdate(Services& services, const rec_setari& settings, QWidget* parent = nullptr);
    ~TfrmRegisterUpdate() override;

    /// The interactive check: shows the page its answer leads to.
    void CheckForUpdate();
    /// Downloads the offered version, checks it, hands it to the updater and
    /// ends the program; a failure is shown, a cancel closes the window.
    void DownloadAndApply();

    /// The program file the update replaces; the running program unless set.
    void setProgramFile(const QString& path);
    /// How the program ends once the updater runs; the application's exit
    /// unless set.
    void setEndProgram(std::function<void()> endProgram);

    QStackedWidget* pagina = nullptr;
    QWidget* tabStart = nullptr;
    QWidget* tabExistaUpdate = nullptr;
    QWidget* tabNuExistaUpdate = nullptr;
    QWidget* tabDownloadProgress = nullptr;
    QWidget* tabEroareConectare = nullptr;
    QLabel* lblVersiuneLocala = nullptr;
    QLabel* lblVersiuneServer = nullptr;
    QLabel* txtMesaj = nullptr;
    QProgressBar* progres = nullptr;
    QPushButton* butRenunta1 = nullptr;
    QPushButton* butContinua1 = nullptr;
    QPushButton* butRenunta2 = nullptr;
    QPushButton* butContinua2 = nullptr;
    QPushButton* butInchide = nullptr;
    QPushButton* butRenuntaDescarcare = nullptr;
    QPushButton* butRenunta5 = nullptr;
    QPushButton* Button2 = nullptr;
    UpdateChecker* checker = nullptr;
    UpdateInstaller* installer = nullptr; ///< the checker's

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void buildPages();
    QWidget* buildStart();
    QWidget* buildExistaUpdate();
    QWidget* buildNuExistaUpdate();
    QWidget* buildDownloadProgress();
    QWidget* buildEroareConectare();

    void butRenunta1Click();
    void butContinua1Click();
    void butRenunta2Click();
    void butContinua2Click();
    void butRenunta5Click();
    void Button2Click();
    void FormClose();
    void clientWorkBegin();
    void clientWork(qint64 bytesSoFar);
    void clientWorkEnd();

    void showStatus(const QString& text);

    Services& m_services;
    std::function<void()> m_endProgram;
};
