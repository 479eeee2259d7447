// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "pages.h"
#include "setimport.h"
#include "signing.h"
#include "storage.h"
#include "webserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

const QString privateKeyName = QStringLiteral("quizora-update.key");
const QString publicKeyName = QStringLiteral("quizora-update.pub");

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int report(const CommandOutcome& outcome) {
    (outcome.ok ? out() : err()) << outcome.message << Qt::endl;
    return outcome.ok ? 0 : 1;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    // Narrow the permissions before the first byte: a private key must never
    // be readable by others, not even while it is being written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions))
        return false;
    file.write(bytes);
    return file.commit() && QFile::setPermissions(path, permissions);
}

QString durationText(qint64 seconds) {
    return QStringLiteral("%1m%2s")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "host:port", "[v6]:port" or "host" (the default port).
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:\\[([^\\]]+)\\]|([^:]+))(?::([0-9]{1,5}))?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QString host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    address = host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost)
                                                 : QHostAddress(host);
    const uint number = match.captured(3).isEmpty() ? 8017 : match.captured(3).toUInt();
    port = quint16(number);
    return !address.isNull() && number <= 65535;
}

int serve(const QCommandLineParser& parser, Storage& storage) {
    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(QStringLiteral("listen")), address, port)) {
        err() << "Adresa de ascultare nu este valida: " << parser.value(QStringLiteral("listen"))
              << Qt::endl;
        return 1;
    }
    WebServer server(storage);
    const quint16 bound = server.listen(address, port);
    if (bound == 0) {
        err() << "Serverul nu poate asculta pe " << parser.value(QStringLiteral("listen")) << ": "
              << server.errorString() << Qt::endl;
        return 1;
    }
    out() << "Quizora server asculta pe "
          << archiveUrl(QStringLiteral("http://") + server.listenAuthority(), {}) << Qt::endl;
    return QCoreApplication::exec();
}

int listResults(const QCommandLineParser& parser, Storage& storage) {
    std::optional<qint64> setId;
    if (parser.isSet(QStringLiteral("set"))) {
        bool ok = false;
        setId = parser.value(QStringLiteral("set")).toLongLong(&ok);
        if (!ok) {
            err() << "Numarul setului nu este valid." << Qt::endl;
            return 1;
        }
    }
    const std::optional<QList<StoredResult>> results = storage.results(setId);
    if (!results) {
        err() << storage.lastError() << Qt::endl;
        return 1;
    }
    out() << "nr\tprimit\tclient\tset\tpunctaj\tdurata" << Qt::endl;
    for (const StoredResult& r : *results) {
        const QString set = r.result.setId
                                ? QStringLiteral("%1 %2").arg(*r.result.setId).arg(r.setName)
                                : QStringLiteral("-");
        out() << r.id << '\t' << QDateTime::fromSecsSinceEpoch(r.received).toString(Qt::ISODate)
              << '\t' << r.result.clientId << '\t' << set << '\t' << r.result.score << '\t'
              << durationText(r.result.durationSeconds) << Qt::endl;
    }
    out() << results->size() << " rezultate" << Qt::endl;
    return 0;
}

} // namespace

QString defaultDatabasePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("quizora-server.sqlite"));
}

QString defaultSetsFolder() {
    const QDir app(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        app.filePath(QStringLiteral("../share/quizora/sets")),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return candidates.last();
}

bool prepareStorage(Storage& storage, const QString& database, const QString& setsFolder,
                    QStringList& log) {
    if (!storage.open(database)) {
        log.append(storage.lastError());
        return false;
    }
    const std::optional<qint64> sets = storage.setCount();
    const std::optional<qint64> news = storage.newsCount();
    if (!sets || !news) {
        log.append(storage.lastError());
        return false;
    }
    if (*sets == 0 && !setsFolder.isEmpty()) {
        const int imported = importSetFolder(
            storage, setsFolder, [&log](const QString& file, const ImportOutcome& outcome) {
                log.append(file + QStringLiteral(": ") + outcome.message);
            });
        log.append(QStringLiteral("%1 seturi importate din %2.").arg(imported).arg(setsFolder));
    }
    if (*news == 0 &&
        !storage.addNews(QStringLiteral("Bine ati venit!"),
                         QStringLiteral("Arhiva online de grile este deschisa: alegeti un set, "
                                        "invatati si simulati examenul."))) {
        log.append(storage.lastError());
        return false;
    }
    return true;
}

CommandOutcome writeKeyPair(const QString& folder) {
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("Dosarul %1 nu s-a putut crea.").arg(folder)};
    const QString privatePath = dir.filePath(privateKeyName);
    const QString publicPath = dir.filePath(publicKeyName);
    if (QFileInfo::exists(privatePath) || QFileInfo::exists(publicPath))
        return {false,
                QStringLiteral("Exista deja o cheie in %1; nu a fost suprascrisa.").arg(folder)};
    const std::optional<KeyPair> pair = generateKeyPair();
    if (!pair)
        return {false, QStringLiteral("Perechea de chei nu s-a putut genera.")};
    if (!writeFile(privatePath, pair->privatePem,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !writeFile(publicPath, pair->publicPem,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther))
        return {false, QStringLiteral("Cheile nu s-au putut scrie in %1.").arg(folder)};
    return {true,
            QStringLiteral("Cheia privata: %1\nCheia publica: %2").arg(privatePath, publicPath)};
}

CommandOutcome publishRelease(Storage& storage, const QString& version, const QString& file,
                              const QString& keyFile) {
    static const QRegularExpression safe(QStringLiteral("\\A[0-9A-Za-z_][0-9A-Za-z._-]{0,63}\\z"));
    if (!safe.match(version).hasMatch())
        return {false, QStringLiteral("Versiunea poate contine doar litere, cifre, \".\", \"_\" "
                                      "si \"-\".")};
    Release release;
    release.version = version;
    release.fileName = QFileInfo(file).fileName();
    if (!safe.match(release.fileName).hasMatch() || release.fileName.endsWith(".sig"))
        return {false, QStringLiteral("Numele fisierului poate contine doar litere, cifre, \".\", "
                                      "\"_\" si \"-\".")};
    QFile key(keyFile);
    QFile payload(file);
    if (!key.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Cheia %1 nu s-a putut citi.").arg(keyFile)};
    if (!payload.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Fisierul %1 nu s-a putut citi.").arg(file)};
    const QByteArray privatePem = key.readAll();
    release.file = payload.readAll();

    const std::optional<QByteArray> signature = sign(privatePem, release.file);
    const std::optional<QByteArray> publicPem = publicKeyOf(privatePem);
    if (!signature || !publicPem)
        return {false, QStringLiteral("%1 nu este o cheie privata Ed25519.").arg(keyFile)};
    if (!verify(*publicPem, release.file, *signature))
        return {false, QStringLiteral("Semnatura nu a putut fi verificata.")};
    release.signature = *signature;

    const Lookup<Release> existing = storage.releaseByVersion(version);
    if (existing.failed)
        return {false, storage.lastError()};
    if (existing.row)
        return {false, QStringLiteral("Versiunea %1 este deja publicata.").arg(version)};
    if (!storage.addRelease(release))
        return {false, storage.lastError()};
    return {true, QStringLiteral("Versiunea %1 a fost publicata la %2 (%3 octeti, semnatura la "
                                 "aceeasi adresa cu \".sig\").")
                      .arg(version, WebServer::releasePath(version, release.fileName))
                      .arg(release.file.size())};
}

int runServerCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serverul web Quizora: arhiva de grile, noutati, rezultate si actualizari.\n\n"
        "Comenzi:\n"
        "  serve [--listen ADRESA:PORT] [--db ...] [--sets DOSAR]\n"
        "  import FISIER [--name NUME]\n"
        "  release VERSIUNE FISIER --key CHEIE_PRIVATA\n"
        "  keygen DOSAR\n"
        "  results [--set NR]\n"
        "  news TITLU TEXT"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Adresa si portul (implicit 127.0.0.1:8017)."),
         QStringLiteral("adresa"), QStringLiteral("127.0.0.1:8017")},
        {QStringLiteral("db"),
         QStringLiteral("Fisier SQLite sau postgres://utilizator@gazda:port/baza."),
         QStringLiteral("baza"), defaultDatabasePath()},
        {QStringLiteral("sets"), QStringLiteral("Dosarul seturilor importate la prima pornire."),
         QStringLiteral("dosar"), defaultSetsFolder()},
        {QStringLiteral("name"), QStringLiteral("Numele setului importat."),
         QStringLiteral("nume")},
        {QStringLiteral("key"), QStringLiteral("Cheia privata Ed25519 (PEM)."),
         QStringLiteral("fisier")},
        {QStringLiteral("set"), QStringLiteral("Doar rezultatele setului cu acest numar."),
         QStringLiteral("nr")},
    });
    parser.addPositionalArgument(QStringLiteral("comanda"),
                                 QStringLiteral("serve, import, release, keygen, results, news"));
    parser.process(arguments);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const auto usage = [&parser] {
        err() << parser.helpText();
        return 2;
    };
    if (command == QLatin1String("keygen"))
        return args.size() == 2 ? report(writeKeyPair(args[1])) : usage();

    const bool knownCommand = (command == QLatin1String("serve") && args.size() == 1) ||
                              (command == QLatin1String("import") && args.size() == 2) ||
                              (command == QLatin1String("release") && args.size() == 3 &&
                               parser.isSet(QStringLiteral("key"))) ||
                              (command == QLatin1String("results") && args.size() == 1) ||
                              (command == QLatin1String("news") && args.size() == 3);
    if (!knownCommand)
        return usage();

    Storage storage;
    if (command == QLatin1String("serve")) {
        QStringList log;
        const bool ready = prepareStorage(storage, parser.value(QStringLiteral("db")),
                                          parser.value(QStringLiteral("sets")), log);
        for (const QString& line : std::as_const(log))
            (ready ? out() : err()) << line << Qt::endl;
        return ready ? serve(parser, storage) : 1;
    }
    if (!storage.open(parser.value(QStringLiteral("db"))))
        return report({false, storage.lastError()});
    if (command == QLatin1String("import")) {
        const ImportOutcome outcome =
            importSetFile(storage, args[1], parser.value(QStringLiteral("name")));
        return report({outcome.ok, outcome.message});
    }
    if (command == QLatin1String("release"))
        return report(
            publishRelease(storage, args[1], args[2], parser.value(QStringLiteral("key"))));
    if (command == QLatin1String("news"))
        return storage.addNews(args[1], args[2])
                   ? report({true, QStringLiteral("Stirea a fost adaugata.")})
                   : report({false, storage.lastError()});
    return listResults(parser, storage);
}
