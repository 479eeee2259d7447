// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

/// The options dialog ("Optiuni"): edits the settings record and saves it when
/// confirmed. Run it with exec(); the record changes only through "OK".
class TfrmOptiuni : public QDialog {
    Q_OBJECT

public:
    /// The tabs in their order; the menu opens the dialog on Invatare.
    enum Tab { tabConexiune, tabInvatare, tabTestare, tabExamen };

    TfrmOptiuni(rec_setari& setari, Tab tab = tabInvatare, QWidget* parent = nullptr);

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

    rec_setari& m_setari;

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
};
