// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class Services;

/// The options dialog ("Optiuni"): edits the settings record and saves it when
/// confirmed. Run it with exec(); the record changes only through "OK". A
/// failed save is told through `services`, which outlives the dialog.
class TfrmOptiuni : public QDialog {
    Q_OBJECT

public:
    /// The tabs in their order; the menu opens the dialog on Invatare.
    enum Tab { tabConexiune, tabInvatare, tabTestare, tabExamen };

    TfrmOptiuni(Services& services, rec_setari& settings, Tab tab = tabInvatare,
                QWidget* parent = nullptr);

    QTabWidget* tabs = nullptr;
    QCheckBox* chkProxy = nullptr;
    QWidget* panProxy = nullptr;
    QLineEdit *txtHost = nullptr, *txtPort = nullptr;
    QCheckBox* chkAuth = nullptr;
    QWidget* panAuth = nullptr;
    QLineEdit *txtUser = nullptr, *txtPass = nullptr;
    QCheckBox *chkInvatareEvidentiereCuvinteCorecte = nullptr, *chkTestareOrdineAleatoare = nullptr;
    QLineEdit *txtExamenDurata = nullptr, *txtExamenNumarIntrebari = nullptr,
              *txtExamenValoareRaspuns = nullptr;
    QPushButton *butOK = nullptr, *butRenunta = nullptr;

private:
    void buildControls();
    QWidget* buildConexiune();
    QWidget* buildInvatare();
    QWidget* buildTestare();
    QWidget* buildExamen();

    void FormCreate();
    void chkProxyClick();
    void chkAuthClick();
    void butOKClick();
    void butRenuntaClick();

    Services& m_services;
    rec_setari& m_settings;
};
