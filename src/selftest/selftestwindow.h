// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "random.h"
#include "selftest.h"

#include <QDialog>
#include <QElapsedTimer>

class HistoryStore;
class HtmlView;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class Services;
struct rec_setari;

/// The self-test window: every question of its copy of the set once, in
/// shuffled order (or the set's order when the settings say so), with the
/// running counts, grade and average response time, then the end page.
class TfrmTestare : public QDialog {
    Q_OBJECT

public:
    /// Takes the question order from `settings` once, here. The run is
    /// recorded in `history` when its end page is shown (none: not recorded).
    /// `services` outlives the window.
    TfrmTestare(Services& services, const rec_setari& settings, const rec_grila& set,
                HistoryStore* history = nullptr, QWidget* parent = nullptr);
    ~TfrmTestare() override;

    const SelfTest& run() const { return m_run; }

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
    void AnswerQuestion(int a);
    void butInainteClick();
    void chkDetaliiClick();
    void ShowSummary();
    void showFigures();

    Services& m_services;
    RandomGenerator m_random;
    SelfTest m_run;
    QElapsedTimer m_shownAt; ///< monotonic: the clock may jump meanwhile
    QElapsedTimer m_runTime; ///< since the first question was shown
    HistoryStore* m_history = nullptr;
};
