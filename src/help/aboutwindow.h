// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class Clock;
class QLabel;
class QPushButton;
class Services;

/// The about window: name and version, the maker's rights notice and links to
/// the maker's and the product's web sites. Run it with exec(). The links open
/// through `services`; the notice's year is `clock`'s. Both outlive the window.
class TfrmSetariDespre : public QDialog {
    Q_OBJECT

public:
    TfrmSetariDespre(Services& services, const Clock& clock, QWidget* parent = nullptr);

    QLabel *img = nullptr, *txtTitlu = nullptr, *lblRights = nullptr;
    QLabel *Label3 = nullptr, *lblLinkCompany = nullptr;
    QLabel *Label4 = nullptr, *lblLinkProduct = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* butInchide = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(int year);
    QLabel* addLink(const char* name, QWidget* parent);
    void lblLinkCompanyClick();
    void lblLinkProductClick();

    Services& m_services;
};
