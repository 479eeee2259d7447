// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bestscores.h"

#include <QDialog>

#include <array>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class Services;

/// The three best scores of the game, read from `fileName` when the window
/// is created and written back however it closes. Run it with exec().
class TBestScorDlg : public QDialog {
    Q_OBJECT

public:
    /// With `EnterNewScore`, `Score` takes its place in the table if it
    /// qualifies and its name field is opened for the player's name.
    TBestScorDlg(Services& services, const QString& fileName, bool EnterNewScore, quint16 Score,
                 QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    std::array<QLabel*, 3> placeLabels{}; ///< Label1 to Label3
    std::array<QLineEdit*, 3> names{};    ///< Edit1 to Edit3
    std::array<QLabel*, 3> scores{};      ///< Label4 to Label6
    QPushButton* Reinit = nullptr;
    QPushButton* OKBtn = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate(bool enterNewScore, quint16 score);
    void ReinitClick();
    void FormClose();
    void showScores();

    Services& m_services;
    QString m_fileName;
    BestScores m_table;
};
