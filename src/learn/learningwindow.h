// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "learning.h"
#include "questionset.h"

#include <QDialog>
#include <memory>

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
/// reports by state and the set's statistics, all of a LearningSession. When
/// the session keeps progress, the window asks before it shows whether to take
/// back the progress stored for the set, and the session stores its progress
/// when the window closes. Run it with exec().
class TfrmInvatare : public QDialog {
    Q_OBJECT

public:
    /// Learns `session`'s set (which must hold at least one question) from its
    /// current question; `services` outlives the window.
    TfrmInvatare(Services& services, std::unique_ptr<LearningSession> session,
                 QWidget* parent = nullptr);
    /// Learns a copy of `set` without keeping progress; every page follows
    /// `settings` as they are when it is shown, and they outlive the window.
    TfrmInvatare(Services& services, const rec_setari& settings, const rec_grila& set,
                 QWidget* parent = nullptr);
    ~TfrmInvatare() override;

    const LearningSession& session() const { return *m_session; }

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
    void connectSession();
    void offerStoredProgress();

    void showQuestion();
    void showState();
    void updateCounters();

    void search(const QString& text);
    SearchOptions searchOptions() const;
    void butRaportGolesteClick();
    void showReport(int state);

    Services& m_services;
    std::unique_ptr<LearningSession> m_session;
    QButtonGroup* m_stateButtons = nullptr;
    QList<QLabel*> m_counterLabels; ///< by state
    QList<QLabel*> m_reportLabels;  ///< by state
};
