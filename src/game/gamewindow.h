// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bestscores.h"
#include "clock.h"
#include "tetrisgame.h"

#include <QDialog>
#include <QPixmap>

#include <array>

class QAction;
class QLabel;
class Services;

/// The falling-blocks game's window: it draws the game, passes it the keys
/// and the menu, and opens the best scores when the game ends. A game starts
/// when the window opens. Run it with exec().
class TfrmTetris : public QDialog {
    Q_OBJECT

public:
    /// The game's timer runs on `clock`, which outlives the window. `random`
    /// and `scoresFile` are for tests; the game draws from a generator seeded
    /// from the clock and keeps its scores in the user's data folder.
    explicit TfrmTetris(Services& services, Clock& clock = SystemClock::instance(),
                        GameRandom random = clockSeededRandom(),
                        QString scoresFile = bestScoresPath(), QWidget* parent = nullptr);

    TetrisGame& game() { return m_game; }

    QWidget* Image = nullptr;  ///< the board picture
    QWidget* Image1 = nullptr; ///< the next piece
    QLabel* L_Score = nullptr;
    QLabel* L_Lignes = nullptr;
    QLabel* L_Niveau = nullptr;

    QAction* Nouveau1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* MeilleursScores1 = nullptr;
    QAction* Quitter1 = nullptr;
    std::array<QAction*, 9> levelItems{};       ///< N11 to N91: levels 1 to 9
    std::array<QAction*, 10> difficultyItems{}; ///< N01, N12 to N92: difficulty 0 to 9

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    void buildPanels(QWidget* client);
    void FormCreate();
    void Nouveau1Click();
    void Pause1Click();
    void MeilleursScores1Click();
    void CheckedRefresh();
    void gameTicked();
    void Draw();
    void showCounters();
    void showBestScores(bool enterNewScore);
    void paintBoard(QPainter& painter) const;
    void paintPreview(QPainter& painter) const;

    Services& m_services;
    QString m_scoresFile;
    TetrisGame m_game;
    std::array<QPixmap, 7> m_blocks;
    QPixmap m_backdrop;
};
