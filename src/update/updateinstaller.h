// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net.h"
#include "result.h"
#include "updatecheck.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;

/// The largest update the program accepts.
inline constexpr qint64 maxUpdateBytes = qint64(256) * 1024 * 1024;

/// Asks the update service at `serviceUrl` for another version (PostForm,
/// with its time-outs and the proxy) and reads the answer.
UpdateAnswer queryUpdateService(const QString& serviceUrl, const QString& clientId,
                                const ProxySettings& proxy, const QString& ownVersion);

/// One update from the offer to the updater's start, without a window: only a
/// later version from an http or https address, HEAD with the size cap, the
/// download straight into a folder made for this update (never whole in
/// memory) with progress, the signature and its version, the other files,
/// the updater. The
/// requests block the caller but let events through, so cancel() works at
/// any step; a cancelled or failed update leaves nothing and starts nothing.
class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Started,   ///< the updater runs (or could not start): the program ends now
        Cancelled, ///< cancel() stopped it
    };

    /// What an update needs from the program.
    struct Setup {
        QString programFile; ///< the file the updater replaces
        QString tempFolder;  ///< where the update's folder is made
        QString ownVersion;
        ProxySettings proxy;
        QList<QByteArray> keys; ///< a release must be signed with one of them
        QByteArray updaterKey;  ///< given to the updater, which trusts it only as the user
        /// Starts the updater (RunProgram's signature).
        std::function<qint32(const QString&, const QStringList&, int)> runProgram;
        /// Whether replacing the program needs root (IsUacEnabled).
        std::function<bool(const QString&)> needsRoot;
        /// The largest download taken; a HEAD that announces less lowers it.
        qint64 maxBytes = maxUpdateBytes;
        /// How slow the download may be (tests shorten it).
        TransferLimits limits = kDownloadLimits;
        /// The updater installed with the program. An update that needs root
        /// starts it rather than the copy in the user's folder, which any
        /// process of the user could swap before it runs, when only root
        /// can change it.
        QString installedUpdater;
    };

    explicit UpdateInstaller(QObject* parent = nullptr);
    ~UpdateInstaller() override;

    Setup& setup() { return m_setup; }

    /// The interactive check: asks the service; an answer offering a version
    /// becomes the offer apply() takes, any other keeps the earlier offer.
    UpdateAnswer check(const QString& serviceUrl, const QString& clientId);
    void setOffer(const QString& version, const QString& url);
    const QString& offeredVersion() const { return m_version; }
    const QString& offeredUrl() const { return m_url; }

    /// The length the HEAD answer declared; 0 when none (or before it).
    qint64 updateSize() const { return m_size; }

    /// Downloads the offer, checks it, writes its files and starts the
    /// updater; a failure says why.
    Result<Outcome> apply();

    /// Stops the update at whatever step it is; from then on apply() ends
    /// as Cancelled without starting anything.
    void cancel();
    bool isCancelled() const { return m_cancel.isRaised(); }

    /// The folder of the update being written, or handed to the updater;
    /// empty before it is made and after a failed or cancelled update.
    QString folder() const;

Q_SIGNALS:
    void statusChanged(const QString& text);
    void workBegin();
    void work(qint64 bytesSoFar);
    void workEnd();

private:
    Result<Outcome> failWith(const Failure& failure);
    Outcome stop();
    RequestOptions options(qint64 maxBytes) const;
    Result<void> checkOffer() const;
    Result<void> makeFolder();
    /// The signature of the downloaded file.
    Result<QByteArray> download();
    /// The SHA-256 of what was written to `path`.
    Result<QByteArray> downloadInto(const QString& path);
    Result<void> writeFiles(const QByteArray& signature);

    Setup m_setup;
    QString m_version;
    QString m_url;
    qint64 m_size = 0;
    CancelFlag m_cancel;
    std::unique_ptr<QTemporaryDir> m_folder;
};
