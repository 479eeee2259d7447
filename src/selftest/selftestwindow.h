// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "selftestsession.h"

#include <QDialog>
#include <memory>

class HtmlView;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class Services;

/// The self-test window over its session: the question and review pages,
/// the running counts, grade and average response time, then the end page.
class TfrmTestare : public QDialog {
    Q_OBJECT

public:
    /// Shows the session's first question; `services` outlives the window.
    TfrmTestare(Services& services, std::unique_ptr<SelfTestSession> session,
                QWidget* parent = nullptr);
    ~TfrmTestare() override;

    const SelfTestSession& session() const { return *m_session; }

    QLabel* lblInstructaj = nullptr;
    QFrame* panColor = nullptr;
    HtmlView* browserQuestion = nullptr;
    QPushButton* butInainte = nullptr;
    QFrame *panRR = nullptr, *panDetalii = nullptr, *panPP = nullptr;
    QLabel *Label2 = nullptr, *lblRaspunsuriCorecte = nullptr;
    QLabel *Label3 = nullptr, *lblRaspunsuriGresite = nullptr;
    QLabel *Label1 = nullptr, *lblRaspunsuriCorecteProcent = nullptr;
    QLabel *Label4 = nullptr, *lblRaspunsuriTimpMediu = nullptr;
    QLabel *Label5 = nullptr, *lblTotal = nullptr;
    QCheckBox* chkDetalii = nullptr;
    QProgressBar* progresBar = nullptr;

private:
    void createControls();
    void createFigures();
    void ShowQuestion();
    void AnswerQuestion(const QString& reviewPage);
    void chkDetaliiClick();
    void ShowSummary();
    void showFigures();
    const SelfTest& run() const { return m_session->run(); }

    Services& m_services;
    std::unique_ptr<SelfTestSession> m_session;
};
