// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "updatecheck.h"
#include "updateinstaller.h"

#include <QObject>
#include <functional>

struct rec_setari;

/// The update's course without a window: the silent check at start, the
/// interactive check that keeps the offer, and the update itself through
/// its UpdateInstaller. Every request reads the server, the client
/// identifier and the proxy of the settings as they are then.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    /// `settings` outlives the checker.
    explicit UpdateChecker(const rec_setari& settings, QObject* parent = nullptr);
    ~UpdateChecker() override;

    /// Whether the service offers another version; keeps no offer.
    bool updateAvailable() const;
    /// The start's silent check: when another version is offered, asks the
    /// user through `ask` (the text, the title); true when the user wants
    /// to update.
    bool offerUpdate(const std::function<bool(const QString&, const QString&)>& ask) const;
    /// Asks the service; an answer offering a version becomes the offer
    /// apply() takes.
    UpdateAnswer check();
    /// Downloads the offer into `tempFolder`, checks it and starts the
    /// updater with the program's keys.
    Result<UpdateInstaller::Outcome> apply(const QString& tempFolder);
    /// Gives the update up at whatever step it is.
    void cancel();

    UpdateInstaller& installer() { return *m_installer; }
    /// The program's own version, as the check compares it.
    static QString ownVersion();
    /// The question the silent check asks when another version is offered.
    static QString askText();
    static QString askTitle();

private:
    QString serviceUrl() const;

    const rec_setari& m_settings;
    UpdateInstaller* m_installer = nullptr;
};
