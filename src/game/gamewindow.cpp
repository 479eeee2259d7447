// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamewindow.h"

#include "bestscoresdialog.h"
#include "gamepictures.h"
#include "widgets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace tetris;

namespace {

// The client is narrower than the 517-pixel background placed in it, so the background is clipped
// at the client's right edge.
constexpr int ClientWidth = 400;
constexpr int ClientHeight = 420;
// Board columns and rows times Cell give the pixel positions in the backdrop, so the game's
// coordinates and the pictures must share this size.
constexpr int Cell = gamepictures::BlockSize;

/// A picture the window paints itself, in one pass and without erasing first.
class Picture : public QWidget {
public:
    // With WA_OpaquePaintEvent, Qt skips erasing before painting, so every paint function given
    // here must cover its whole area. The backdrop and the preview's black fill both do.
    Picture(const QRect& place, std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint)) {
        setGeometry(place);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// The lambda keeps its own copy of the pixmap, so the picture stays drawable after the caller's
// pixmap is gone.
QWidget* picture(const QRect& place, const QPixmap& pixmap, QWidget* parent) {
    return new Picture(
        place, [pixmap](QPainter& painter) { painter.drawPixmap(0, 0, pixmap); }, parent);
}

// A pixel size rather than a point size keeps the text the same height in pixels as the fixed
// panels around it.
QLabel* counterLabel(const QString& text, const QRect& place, int pixelSize, const QColor& colour,
                     QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Any key not listed becomes Other, which TetrisGame::keyDown ignores.
TetrisGame::Key gameKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
        return TetrisGame::Key::Escape;
    case Qt::Key_Left:
        return TetrisGame::Key::Left;
    case Qt::Key_Right:
        return TetrisGame::Key::Right;
    case Qt::Key_Up:
        return TetrisGame::Key::Up;
    case Qt::Key_Down:
        return TetrisGame::Key::Down;
    default:
        return TetrisGame::Key::Other;
    }
}

} // namespace

// The block pictures and backdrop are built before the panels that paint them, and FormCreate runs
// last because it starts a game that updates the labels, the pause action and both pictures.
TfrmTetris::TfrmTetris(Services& services, Clock& clock, GameRandom random, QString scoresFile,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_scoresFile(std::move(scoresFile)), m_game(std::move(random), clock) {
    setWindowTitle(QStringLiteral("Tetris"));
    for (int kind = 0; kind < PieceKinds; ++kind)
        m_blocks[kind] = gamepictures::block(QColor(gamepictures::BlockColours[kind]));
    m_backdrop = gamepictures::boardBackdrop();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the dialog take the layout's size and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buildMenu();
    // findChild finds the menu bar that buildMenu just created as a child of this dialog.
    layout->setMenuBar(findChild<QMenuBar*>());
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    layout->addWidget(client);
    buildPanels(client);

    connect(&m_game, &TetrisGame::ticked, this, &TfrmTetris::gameTicked);
    // TetrisGame::tick emits ticked before gameOver, so the final score is shown before the modal
    // score dialog opens for entry.
    connect(&m_game, &TetrisGame::gameOver, this, [this] { showBestScores(true); });
    // The arrow keys belong to the game, never to a control.
    setFocusPolicy(Qt::StrongFocus);
    FormCreate();
}

void TfrmTetris::buildMenu() {
    auto* menuBar = new QMenuBar(this);
    QMenu* gameMenu = menuBar->addMenu(QStringLiteral("&Joc"));
    Nouveau1 = gameMenu->addAction(QStringLiteral("Joc &nou"), this, &TfrmTetris::Nouveau1Click);
    Nouveau1->setShortcut(QKeySequence(Qt::Key_F2));
    Pause1 = gameMenu->addAction(QStringLiteral("&Pauza"), this, &TfrmTetris::Pause1Click);
    Pause1->setShortcut(QKeySequence(Qt::Key_F3));
    Pause1->setCheckable(true);
    gameMenu->addSeparator();
    MeilleursScores1 =
        gameMenu->addAction(QStringLiteral("&Scoruri"), this, &TfrmTetris::MeilleursScores1Click);
    gameMenu->addSeparator();
    Quitter1 = gameMenu->addAction(QStringLiteral("&Inchide"), this, &QWidget::close);

    QMenu* optionsMenu = menuBar->addMenu(QStringLiteral("&Optiuni"));
    QMenu* levelMenu = optionsMenu->addMenu(QStringLiteral("Nivel"));
    // levelItems is indexed by level - 1 and difficultyItems by the difficulty itself. Difficulty
    // is read only when a new game starts. The start level also feeds the running game's level at
    // its next row removal.
    for (int level = 1; level <= 9; ++level) {
        QAction* item = levelMenu->addAction(QStringLiteral("&%1").arg(level), this, [this, level] {
            m_game.startLevel = level;
            // Clicking a checkable item toggles only that item, so CheckedRefresh re-derives every
            // check mark from the game's settings and leaves exactly one marked per menu.
            CheckedRefresh();
        });
        item->setCheckable(true);
        levelItems[level - 1] = item;
    }
    QMenu* difficultyMenu = optionsMenu->addMenu(QStringLiteral("Dificultate"));
    for (int difficulty = 0; difficulty <= 9; ++difficulty) {
        QAction* item = difficultyMenu->addAction(QStringLiteral("&%1").arg(difficulty), this,
                                                  [this, difficulty] {
                                                      m_game.difficulty = difficulty;
                                                      CheckedRefresh();
                                                  });
        item->setCheckable(true);
        difficultyItems[difficulty] = item;
    }
}

void TfrmTetris::buildPanels(QWidget* client) {
    picture(QRect(2, 1, 517, 420), gamepictures::windowBackground(), client);
    Image = new Picture(
        QRect(20, 20, 242, 380), [this](QPainter& painter) { paintBoard(painter); }, client);

    const QPixmap frame = gamepictures::panelFrame();
    QWidget* Image2 = picture(QRect(291, 20, 90, 110), frame, client);
    // The preview is 3 cells wide and 4 tall. Orientation 0 of each kind fits in it: the T uses
    // columns 0 to 2, and the bar uses column 1 over all four rows.
    Image1 = new Picture(
        QRect(15, 15, 60, 80), [this](QPainter& painter) { paintPreview(painter); }, Image2);

    QWidget* Image3 = picture(QRect(291, 140, 90, 110), frame, client);
    counterLabel(QStringLiteral("Scor"), QRect(11, 11, 70, 12), 11, Qt::lightGray, Image3);
    L_Score = counterLabel(QString(), QRect(11, 22, 70, 22), 19, Qt::white, Image3);
    counterLabel(QStringLiteral("Linii:"), QRect(11, 72, 40, 13), 11, Qt::white, Image3);
    L_Lignes = counterLabel(QString(), QRect(51, 72, 24, 13), 11, Qt::white, Image3);
    counterLabel(QStringLiteral("Nivel:"), QRect(11, 86, 40, 13), 11, Qt::white, Image3);
    L_Niveau = counterLabel(QString(), QRect(51, 86, 24, 13), 11, Qt::white, Image3);
    L_Lignes->setAlignment(Qt::AlignRight | Qt::AlignTop);
    L_Niveau->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

void TfrmTetris::FormCreate() {
    // The dialog is sized before it is centred, so the centring uses its final size.
    adjustSize();
    centerOnScreen(this, QGuiApplication::primaryScreen());
    // This first refresh marks the game's defaults, level 1 and difficulty 0, before any menu
    // choice.
    CheckedRefresh();
    Nouveau1Click();
}

void TfrmTetris::Nouveau1Click() {
    m_game.newGame();
    // The timer runs again, so the pause mark goes.
    Pause1->setChecked(false);
    showCounters();
    Draw();
}

// togglePause leaves `paused` alone when no game runs, so the check mark follows the game's flag
// rather than flipping on every click.
void TfrmTetris::Pause1Click() {
    m_game.togglePause();
    Pause1->setChecked(m_game.paused);
}

// While the modal dialog's exec() blocks, the timer is held; releasing it afterwards restores the
// timer state the game had before.
void TfrmTetris::MeilleursScores1Click() {
    m_game.hold(true);
    showBestScores(false);
    m_game.hold(false);
}

void TfrmTetris::CheckedRefresh() {
    for (int level = 1; level <= 9; ++level)
        levelItems[level - 1]->setChecked(level == m_game.startLevel);
    for (int difficulty = 0; difficulty <= 9; ++difficulty)
        difficultyItems[difficulty]->setChecked(difficulty == m_game.difficulty);
}

void TfrmTetris::gameTicked() {
    showCounters();
    Draw();
}

void TfrmTetris::showBestScores(bool enterNewScore) {
    TBestScorDlg scores(m_services, m_scoresFile, enterNewScore, m_game.score, this);
    scores.exec();
}

void TfrmTetris::showCounters() {
    L_Score->setText(QString::number(m_game.score));
    L_Niveau->setText(QString::number(m_game.shownLevel()));
    L_Lignes->setText(QString::number(m_game.lines));
}

// update() only schedules a repaint, so several calls before the next paint cost a single paint
// per picture.
void TfrmTetris::Draw() {
    Image->update();
    Image1->update();
}

// Stored cells are drawn only for rows 1 to 17 and columns 1 to 10, and only for values 1 to 7:
// the board stores kind + 1, and walls (9) and empty cells (0) come from the backdrop.
void TfrmTetris::paintBoard(QPainter& painter) const {
    painter.drawPixmap(0, 0, m_backdrop);
    for (int column = FirstColumn; column <= LastColumn; ++column) {
        for (int row = 1; row <= LastRow; ++row) {
            const int value = m_game.board[column][row];
            if (value >= 1 && value <= PieceKinds)
                painter.drawPixmap(Cell * column, Cell * row, m_blocks[value - 1]);
        }
    }
    if (!m_game.pieceVisible())
        return;
    // Frame cell c lies at column pieceX + c % 4 and row pieceY + c / 4. For example, c = 6 with
    // the piece at (4, 0) is column 6, row 1, drawn at pixel (120, 20). pieceKind is 0-based, so
    // it indexes m_blocks directly.
    for (int c = 0; c < 16; ++c) {
        if (frameCell(m_game.pieceCells, c))
            painter.drawPixmap(Cell * (m_game.pieceX + c % 4), Cell * (m_game.pieceY + c / 4),
                               m_blocks[m_game.pieceKind]);
    }
}

void TfrmTetris::paintPreview(QPainter& painter) const {
    painter.fillRect(0, 0, 60, 80, Qt::black);
    for (int c = 0; c < 16; ++c) {
        if (frameCell(m_game.nextCells, c))
            painter.drawPixmap(Cell * (c % 4), Cell * (c / 4), m_blocks[m_game.nextKind]);
    }
}

void TfrmTetris::keyPressEvent(QKeyEvent* event) {
    // The key event is not passed on to QDialog, so Esc does not reject the dialog through the
    // default path; the game decides, and close() follows. Draw runs even for ignored keys.
    const bool closing = m_game.keyDown(gameKey(event->key()));
    Draw();
    if (closing)
        close();
}

void TfrmTetris::done(int result) {
    // Nothing releases this hold afterwards, so the timer stays stopped for the rest of the game's
    // life.
    m_game.hold(true); // no step may run into a closed window
    QDialog::done(result);
}
