// SPDX-License-Identifier: GPL-3.0-or-later
#include "bestscoresdialog.h"

#include "services.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont sansSerif(int pixelSize) {
    // Pixel sizes match the fixed pixel geometry used for every control.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    return font;
}

// Creates a named child at an absolute position; there is no layout, so every rectangle must fit
// inside the dialog's fixed size.
template <typename T> T* control(const char* name, const QRect& place, QWidget* parent) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    return widget;
}

} // namespace

TBestScorDlg::TBestScorDlg(Services& services, const QString& fileName, bool EnterNewScore,
                           quint16 Score, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_fileName(fileName) {
    setWindowTitle(QStringLiteral("Scoruri"));
    // The fixed size is the frame into which every control is placed by its absolute rectangle.
    setFixedSize(314, 215);

    Bevel1 = control<QFrame>("Bevel1", QRect(16, 16, 281, 113), this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    static constexpr std::array placeNames{"Label1", "Label2", "Label3"};
    static constexpr std::array nameNames{"Edit1", "Edit2", "Edit3"};
    static constexpr std::array scoreNames{"Label4", "Label5", "Label6"};
    for (int place = 0; place < 3; ++place) {
        // Rows start at y = 32, 64 and 96; the last ends at 124, inside the bevel, which reaches
        // 129.
        const int y = 32 + 32 * place;
        placeLabels[place] = control<QLabel>(placeNames[place], QRect(32, y, 22, 28), this);
        placeLabels[place]->setText(QStringLiteral("%1 :").arg(place + 1));
        placeLabels[place]->setFont(sansSerif(19));
        names[place] = control<QLineEdit>(nameNames[place], QRect(56, y, 161, 28), this);
        names[place]->setFont(sansSerif(16));
        // The length limit matches the file's name field; storableName cuts the name again when
        // the dialog closes.
        names[place]->setMaxLength(bestscores::NameWidth);
        // Each field stays read-only unless FormCreate opens the single place just taken by a new
        // score.
        names[place]->setReadOnly(true);
        scores[place] = control<QLabel>(scoreNames[place], QRect(224, y, 64, 28), this);
        scores[place]->setFont(sansSerif(19));
    }
    Reinit = control<QPushButton>("Reinit", QRect(40, 160, 105, 25), this);
    Reinit->setText(QStringLiteral("Sterge scorurile"));
    // Not auto-default, so Enter in a name field activates OK and does not clear the table.
    Reinit->setAutoDefault(false);
    OKBtn = control<QPushButton>("OKBtn", QRect(160, 160, 103, 25), this);
    OKBtn->setText(QStringLiteral("OK"));
    OKBtn->setDefault(true);
    connect(Reinit, &QPushButton::clicked, this, &TBestScorDlg::ReinitClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    // FormCreate writes into the name fields and score labels, so it runs only after they exist.
    FormCreate(EnterNewScore, Score);
}

void TBestScorDlg::FormCreate(bool enterNewScore, quint16 score) {
    // The file is read once here; enterScore changes only the in-memory table, which is written
    // when the dialog closes.
    m_table = readBestScores(m_fileName);
    // -1 both when no new score is entered and when the score is below all three places.
    const int place = enterNewScore ? enterScore(m_table, score) : -1;
    showScores();
    if (place < 0) {
        OKBtn->setFocus();
        return;
    }
    QLineEdit* name = names[place];
    name->setReadOnly(false);
    name->setFocus();
    name->selectAll(); // typing replaces "Anonim"
}

void TBestScorDlg::showScores() {
    for (int place = 0; place < 3; ++place) {
        names[place]->setText(m_table[place].Name);
        scores[place]->setText(QString::number(m_table[place].Score));
    }
}

void TBestScorDlg::ReinitClick() {
    // Only the table and the display are reset; the file changes when the dialog closes, and a
    // name field already opened for a new score stays editable.
    m_table = defaultBestScores();
    showScores();
}

// OK calls accept and the close button calls reject, and both end here, so FormClose saves the
// table on either path.
void TBestScorDlg::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TBestScorDlg::keyPressEvent(QKeyEvent* event) {
    // A player still pressing keys as the game ends must not lose the name field.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBestScorDlg::FormClose() {
    // Names are taken from the fields, read-only ones included, and cut to their storable form;
    // the scores come from m_table.
    for (int place = 0; place < 3; ++place)
        m_table[place].Name = storableName(names[place]->text());
    // Unlike a silent failure, the player learns that the new score is not kept.
    if (const Result<void> written = writeBestScores(m_fileName, m_table); !written)
        m_services.message(this, written.message());
}
