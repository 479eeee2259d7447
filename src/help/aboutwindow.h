// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class Services;

/// The about window: name and version, the maker's rights notice and links to
/// the maker's and the product's web sites. Run it with exec(). The links open
/// and the year comes through `services`, which outlives the window.
class TfrmSetariDespre : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetariDespre(Services& services, QWidget* parent = nullptr);

    QLabel *img = nullptr, *txtTitlu = nullptr, *lblRights = nullptr;
    QLabel *Label3 = nullptr, *lblLinkCompany = nullptr;
    QLabel *Label4 = nullptr, *lblLinkProduct = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* butInchide = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QLabel* addLink(const char* name, QWidget* parent);
    void lblLinkCompanyClick();
    void lblLinkProductClick();

    Services& m_services;
};
