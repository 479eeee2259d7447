// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "examsession.h"

#include <QDialog>
#include <memory>

class HtmlView;
class QFrame;
class QLabel;
class QPushButton;
class Services;
struct rec_setari;

/// Whether the exam settings of `settings` allow a run; when they do not, the
/// user is told why over `parent`, and the opener opens no window.
bool examCanStart(Services& services, const rec_setari& settings, QWidget* parent);

/// The exam window over its session: the question or result page, the
/// question number and elapsed time in the caption, and the buttons of the
/// result page.
class TfrmExamen : public QDialog {
    Q_OBJECT

public:
    /// Shows the session's runs, the first one starting now; `services`
    /// outlives the window.
    TfrmExamen(Services& services, std::unique_ptr<ExamSession> session, QWidget* parent = nullptr);
    ~TfrmExamen() override;

    const ExamSession& session() const { return *m_session; }

    QLabel* lblInstructaj = nullptr;
    QLabel* lblTasteRaspuns = nullptr; ///< the answer keys' hint, beside the instruction
    QFrame* panColor = nullptr;
    HtmlView* browserQuestion = nullptr;
    QFrame* panButoane = nullptr;
    QPushButton *butRepeta = nullptr, *butInchide = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartExam();
    void ShowExamQuestion();
    void FinishExam();
    void placeControls();
    void setClientHeight(int height);

    Services& m_services;
    std::unique_ptr<ExamSession> m_session;
};
