// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learning.h"
#include "questionset.h"

#include <QDialog>

class HistoryStore;
class HtmlView;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class Services;
struct SearchOptions;
struct rec_setari;

/// The learning window ("Invata"): one question at a time with navigation, a
/// reveal policy and a learning state per question, plus the search, the
/// reports by state and the set's statistics. It works on its own copy of the
/// set. With a history store it asks, before it shows, whether to take back
/// the progress stored for the set, and stores its progress when it closes.
/// Run it with exec().
class TfrmInvatare : public QDialog {
    Q_OBJECT

public:
    /// Copies `set` (which must hold at least one question) and shows its first
    /// question, or the stored one when the user takes back stored progress
    /// kept in `history` (none: nothing is asked or kept). Every page follows
    /// `settings` as they are when it is shown; `services` and `settings`
    /// outlive the window.
    TfrmInvatare(Services& services, const rec_setari& settings, const rec_grila& set,
                 HistoryStore* history = nullptr, QWidget* parent = nullptr);
    ~TfrmInvatare() override;

    const LearningSession& session() const { return m_session; }

    QTabWidget* pagina = nullptr;
    QWidget *tabIntrebari = nullptr, *tabCautare = nullptr, *tabRaport = nullptr,
            *tabStatistica = nullptr;

    QLabel* lblInstructaj = nullptr;
    QFrame* panColor = nullptr;
    HtmlView* browserQuestion = nullptr;
    QPushButton *butGoFirst = nullptr, *butGoPreviousFast = nullptr, *butGoPrevious = nullptr,
                *butGoNext = nullptr, *butGoNextFast = nullptr, *butGoLast = nullptr;
    QLabel* lblTipRaspuns = nullptr;
    QComboBox* lstTipRaspuns = nullptr;
    QPushButton *but0 = nullptr, *but1 = nullptr, *but2 = nullptr;
    QLabel *txtRaspunsuriCorecte = nullptr, *txtRaspunsuriIntermediare = nullptr,
           *txtRaspunsuriGresite = nullptr;
    QProgressBar* progresBar = nullptr;

    QLabel* Label3 = nullptr;
    QLineEdit* txtCauta = nullptr;
    QPushButton *butCauta = nullptr, *butRaportGoleste = nullptr;
    QLabel* Label9 = nullptr;
    QCheckBox *chkRaportCautaAsimilate = nullptr, *chkRaportCautaRevizuit = nullptr,
              *chkRaportCautaNeasimilate = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox *chkRaportCautaIntrebari = nullptr, *chkRaportCautaRaspunsuriCorecte = nullptr,
              *chkRaportCautaRaspunsuriIncorecte = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox *chkRaportCautaIntreg = nullptr, *chkRaportEvidentiaza = nullptr;
    HtmlView* browserCautare = nullptr;
    QLabel* lblCautareNumar = nullptr;

    QLabel *lblRaportAsimilate = nullptr, *lblRaportRevizuit = nullptr,
           *lblRaportNeasimilate = nullptr;
    QLabel* lblRaportTitlu = nullptr;
    HtmlView* browserRaport = nullptr;
    QLabel* lblRaportNumar = nullptr;

    HtmlView* browserStatistica = nullptr;

    QMenu* popup = nullptr;
    QAction *xAsimilata1 = nullptr, *xDeRezivuit1 = nullptr, *xIncaNeasimilata1 = nullptr;
    QAction *GoFirst1 = nullptr, *Mergiinapoi101 = nullptr, *GoPrevious1 = nullptr,
            *GoNext1 = nullptr, *Mergiinainte101 = nullptr, *GoLast1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildQuestionTab();
    void buildNavigation(QWidget* tab);
    void buildStateButtons(QWidget* tab);
    void buildSearchTab();
    void buildReportTab();
    void buildStatisticsTab();
    void writeStatistics();
    void buildPopup();
    void connectCommands();
    void restoreProgress();
    void storeProgress();

    void showQuestion(int row);
    void setState(LearningState state);
    void updateCounters();
    void answerClicked(int index);
    void navigate(void (LearningSession::*command)());
    void stateClick(LearningState state);

    void search(const QString& text);
    SearchOptions searchOptions() const;
    void butRaportGolesteClick();
    void showReport(int state);

    Services& m_services;
    const rec_setari& m_settings;
    LearningSession m_session;
    QButtonGroup* m_stateButtons = nullptr;
    QList<QLabel*> m_counterLabels; ///< by state
    QList<QLabel*> m_reportLabels;  ///< by state
    bool m_statisticsWritten = false;
    HistoryStore* m_history = nullptr;
    QString m_fingerprint; ///< of the set, when there is a history
};
