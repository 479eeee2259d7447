// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

/// The format help ("Formatul standard"): the template with its notes and two
/// worked examples, one page each. Run it with exec().
class TfrmHelpExemple : public QDialog {
    Q_OBJECT

public:
    /// The pages in their order.
    enum class Page { Main, Exemplu1, Exemplu2 };

    explicit TfrmHelpExemple(Page page = Page::Main, QWidget* parent = nullptr);

    QTabWidget* pagina = nullptr;
    QWidget* tabMain = nullptr;
    QWidget* tabExemplu1 = nullptr;
    QWidget* tabExemplu2 = nullptr;
    QPlainTextEdit* Memo4 = nullptr; ///< the template
    QPlainTextEdit* Memo5 = nullptr; ///< its notes
    QPlainTextEdit* Memo6 = nullptr; ///< the first example
    QPlainTextEdit* Memo7 = nullptr; ///< the second example
    QPushButton* butMain = nullptr;
    QPushButton* butExemplu1 = nullptr;
    QPushButton* butExemplu2 = nullptr;
    QPushButton* Inchide = nullptr;

private:
    QWidget* buildMain();
    QWidget* buildExample(QPlainTextEdit*& example, const char* memoName, bool lowerCaseLabels);
    QPushButton* addButton(const char* name, const QString& caption, const QRect& place);

    /// Runs whenever a page is shown, also the first one: the button of that
    /// page is disabled, the others enabled.
    void paginaShow(int index);
};
