// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "console.h"
#include "setimport.h"
#include "signing.h"
#include "storage.h"
#include "text.h"
#include "webserver.h"
#include "wireprotocol.h"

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
#include <QUrl>
#include <algorithm>
#include <functional>
#include <malloc.h>

namespace {

// File names that writeKeyPair creates inside the chosen folder; the private key gets owner-only
// permissions, and the public one is also readable by group and others.
const QString privateKeyName = QStringLiteral("quizora-update.key");
const QString publicKeyName = QStringLiteral("quizora-update.pub");

// Sends a success's text to out() and a failure's message to err(), then turns the outcome into
// the process exit code: 0 on success, 1 on failure. The command lambdas return this value
// directly.
int report(const CommandOutcome& outcome) {
    (outcome ? out() : err()) << (outcome ? *outcome : outcome.message()) << Qt::endl;
    return outcome ? 0 : 1;
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
// leaves no partial key at `path`. The result is false if opening, narrowing the permissions,
// committing or setting the permissions on the final path fails. The return value of write is not
// checked here, but QSaveFile remembers a write error and then fails the commit.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    // Narrow the permissions before the first byte: a private key must never
    // be readable by others, not even while it is being written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions))
        return false;
    file.write(bytes);
    return file.commit() && QFile::setPermissions(path, permissions);
}

// Minutes and seconds, each zero-padded to at least two digits. 125 seconds gives "02m05s".
// Minutes are not folded into hours, so 3725 seconds gives "62m05s" and 6000 gives "100m00s".
QString durationText(qint64 seconds) {
    return QStringLiteral("%1m%2s")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "host:port", "[v6]:port" or "host" (the default port).
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    // Capture 1 is a bracketed IPv6 literal and capture 2 is a host with no colon at all, so an
    // unbracketed IPv6 address never matches. Capture 3 is an optional port of one to five digits.
    // The pattern is static, so it is compiled once.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:\\[([^\\]]+)\\]|([^:]+))(?::([0-9]{1,5}))?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // Exactly one of the two host captures is filled, so an empty capture 1 means the host came
    // without brackets.
    const QString host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    // QHostAddress parses only address literals. "localhost" is therefore mapped by hand to the
    // loopback address, and any other name gives a null address, which makes the parse fail.
    address = host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost)
                                                 : QHostAddress(host);
    // With no port the default is 8017. Five digits allow values up to 99999, which the final
    // check rejects: "h:99999" parses to 99999, wraps in the quint16 cast, and is refused because
    // the unwrapped number is above 65535. Port 0 passes.
    const uint number = match.captured(3).isEmpty() ? 8017 : match.captured(3).toUInt();
    port = quint16(number);
    return !address.isNull() && number <= 65535;
}

// "http[s]://host[:port]" without a path; an empty text (none given) stays
// empty.
std::optional<QString> parsePublicUrl(const QString& text) {
    // An empty option yields an empty string rather than nullopt, so "not given" is kept apart
    // from "invalid"; serve fails only on nullopt.
    if (text.isEmpty())
        return QString();
    const QUrl url(text, QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // Rejects a URL that is invalid in strict mode, has a scheme other than http or https, or has
    // no host. It also rejects any user info, query or fragment, and any path other than none or
    // "/". Only scheme, host and port can therefore remain.
    if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment() || (url.path() != QString() && url.path() != u"/"))
        return std::nullopt;
    return url.adjusted(QUrl::StripTrailingSlash).toString();
}

// Checks the listen address, the public URL and every trusted proxy in that order. The first bad
// value is printed and 1 is returned before any WebServer exists. On success it blocks in the
// event loop and returns the loop's exit code.
int serve(const QCommandLineParser& parser, Storage& storage) {
    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(QStringLiteral("listen")), address, port)) {
        err() << "Adresa de ascultare nu este valida: " << parser.value(QStringLiteral("listen"))
              << Qt::endl;
        return 1;
    }
    const std::optional<QString> publicUrl =
        parsePublicUrl(parser.value(QStringLiteral("public-url")));
    if (!publicUrl) {
        err() << "Adresa publica nu este valida (http://gazda[:port] sau https://...): "
              << parser.value(QStringLiteral("public-url")) << Qt::endl;
        return 1;
    }
    QList<QHostAddress> proxies;
    // Every --trusted-proxy must be an address literal; a single bad value stops the whole start.
    for (const QString& text : parser.values(QStringLiteral("trusted-proxy"))) {
        const QHostAddress proxy(text);
        if (proxy.isNull()) {
            err() << "Adresa proxy-ului nu este valida: " << text << Qt::endl;
            return 1;
        }
        proxies.append(proxy);
    }
    // Long answers (set texts read for a download) go back to the system
    // when they are freed: glibc would otherwise raise its threshold after
    // the first one and keep every later one in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Public URL, proxies and the accel-redirect prefix are all applied before listen, so the
    // server has them before the first connection.
    WebServer server(storage);
    server.setPublicUrl(*publicUrl);
    server.setTrustedProxies(proxies);
    server.setAccelRedirect(parser.value(QStringLiteral("accel-redirect")));
    // A failed listen, such as a port already in use, is reported with the storage-independent
    // message of the Result, and the process exits 1.
    if (const Result<quint16> bound = server.listen(address, port); !bound) {
        err() << "Serverul nu poate asculta pe " << parser.value(QStringLiteral("listen")) << ": "
              << bound.message() << Qt::endl;
        return 1;
    }
    out() << "Quizora server asculta pe "
          << wire::archiveUrl(QStringLiteral("http://") + server.listenAuthority(), {}) << Qt::endl;
    // Blocks until the application quits; the loop's return value becomes the exit code of
    // "serve".
    return QCoreApplication::exec();
}

// Without --set, setId stays empty and every result is listed. A --set value that is not a number
// exits 1 before the database is queried.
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
    const Result<QList<StoredResult>> results = storage.results(setId);
    if (!results) {
        err() << results.message() << Qt::endl;
        return 1;
    }
    out() << "nr\tprimit\tclient\tset\tpunctaj\tdurata" << Qt::endl;
    for (const StoredResult& r : *results) {
        // A result without a set is shown as "-"; otherwise the set's number and name are joined
        // by a space.
        const QString set = r.result.setId
                                ? QStringLiteral("%1 %2").arg(*r.result.setId).arg(r.setName)
                                : QStringLiteral("-");
        // Tab-separated columns in the order of the header. `received` holds seconds since the
        // epoch and is printed as ISO local time.
        out() << r.id << '\t' << QDateTime::fromSecsSinceEpoch(r.received).toString(Qt::ISODate)
              << '\t' << r.result.clientId << '\t' << set << '\t' << r.result.score << '\t'
              << durationText(r.result.durationSeconds) << Qt::endl;
    }
    // Ends with a count line whose singular or plural form is chosen by counted, so an empty list
    // still prints one.
    out() << counted(results->size(), u"rezultat", u"rezultate") << Qt::endl;
    return 0;
}

} // namespace

// Creates the application data folder as a side effect. runServerCommand calls this for the --db
// default, so the folder is made even when --db is given.
QString defaultDatabasePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("quizora-server.sqlite"));
}

// Resolved against the executable's folder, as bin/../share/quizora/sets, and then cleaned of the
// "..".
QString defaultSetsFolder() {
    // Only the installed tree: a server must never pick up files from the
    // machine it was built on.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../share/quizora/sets")));
}

// Both counts are read before anything is imported, so a failing query stops the function before
// any change is made. Sets are imported only into a database with no sets, and only from a folder
// that exists; a missing folder is skipped without a log line.
Result<void> prepareStorage(Storage& storage, const QString& database, const QString& setsFolder,
                            QStringList& log) {
    if (Result<void> opened = storage.open(database); !opened)
        return opened;
    const Result<qint64> sets = storage.setCount();
    if (!sets)
        return sets.failure();
    const Result<qint64> news = storage.newsCount();
    if (!news)
        return news.failure();
    if (*sets == 0 && !setsFolder.isEmpty() && QFileInfo(setsFolder).isDir()) {
        const int imported = importSetFolder(
            storage, setsFolder, [&log](const QString& file, const Result<ImportedSet>& outcome) {
                log.append(file + QStringLiteral(": ") + importMessage(outcome));
            });
        // The summary line follows one line per imported file, for example "3 seturi importate din
        // <folder>."
        log.append(QStringLiteral("%1 din %2.")
                       .arg(counted(imported, u"set importat", u"seturi importate"), setsFolder));
    }
    // Keyed, so two servers starting together on a new database add it once.
    if (*news == 0)
        return storage.addNews(QStringLiteral("Bine ati venit!"),
                               QStringLiteral("Arhiva online de grile este deschisa: alegeti un "
                                              "set, invatati si simulati examenul."),
                               QStringLiteral("bun-venit"));
    // Reached when the database already had news; set import failures are only logged and never
    // fail this function.
    return {};
}

// Both files are checked before a key is generated, so an existing private or public key stops the
// command and neither is replaced. mkpath also succeeds on a folder that already exists.
CommandOutcome writeKeyPair(const QString& folder) {
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Dosarul %1 nu s-a putut crea.").arg(folder));
    const QString privatePath = dir.filePath(privateKeyName);
    const QString publicPath = dir.filePath(publicKeyName);
    if (QFileInfo::exists(privatePath) || QFileInfo::exists(publicPath))
        return fail(
            QStringLiteral("Exista deja o cheie in %1; nu a fost suprascrisa.").arg(folder));
    const std::optional<KeyPair> pair = generateKeyPair();
    if (!pair)
        return fail(QStringLiteral("Perechea de chei nu s-a putut genera."));
    if (!writeFile(privatePath, pair->privatePem,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !writeFile(publicPath, pair->publicPem,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther))
        return fail(QStringLiteral("Cheile nu s-au putut scrie in %1.").arg(folder));
    return CommandOutcome(
        QStringLiteral("Cheia privata: %1\nCheia publica: %2").arg(privatePath, publicPath));
}

CommandOutcome publishRelease(Storage& storage, const QString& version, const QString& file,
                              const QString& keyFile) {
    // The first character must be a letter, digit or underscore, so names cannot start with "." or
    // "-". The total length is 1 to 64. "1.2.0" passes; ".hidden", "-x" and "a/b" fail.
    static const QRegularExpression safe(QStringLiteral("\\A[0-9A-Za-z_][0-9A-Za-z._-]{0,63}\\z"));
    if (!safe.match(version).hasMatch())
        return fail(QStringLiteral("Versiunea poate contine doar litere, cifre, \".\", \"_\" "
                                   "si \"-\"."));
    Release release;
    release.version = version;
    release.fileName = QFileInfo(file).fileName();
    // Only the base name of `file` is stored. A name ending in ".sig" is refused because the
    // signature is served at the release's address plus ".sig", and such a name would collide with
    // it.
    if (!safe.match(release.fileName).hasMatch() || release.fileName.endsWith(".sig"))
        return fail(QStringLiteral("Numele fisierului poate contine doar litere, cifre, \".\", "
                                   "\"_\" si \"-\"."));
    QFile key(keyFile);
    QFile payload(file);
    // Key and file are read whole into memory before any signing.
    if (!key.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cheia %1 nu s-a putut citi.").arg(keyFile));
    if (!payload.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Fisierul %1 nu s-a putut citi.").arg(file));
    const QByteArray privatePem = key.readAll();
    release.file = payload.readAll();

    // The signature covers the version too: an older release cannot be
    // offered under a newer version's name.
    const std::optional<QByteArray> signature = signRelease(privatePem, version, release.file);
    const std::optional<QByteArray> publicPem = publicKeyOf(privatePem);
    // A failure of either signing or public-key derivation is reported as a key that is not
    // Ed25519.
    if (!signature || !publicPem)
        return fail(QStringLiteral("%1 nu este o cheie privata Ed25519.").arg(keyFile));
    // Round trip: the produced signature file is parsed back and verified with the public key
    // derived from the same private key, over the same signed text. Only a signature that
    // readReleaseSignatureFile and verify accept is stored.
    const std::optional<ReleaseSignature> made = readReleaseSignatureFile(*signature);
    if (!made || !verify(*publicPem, releaseSignedText(version, release.file), made->signature))
        return fail(QStringLiteral("Semnatura nu a putut fi verificata."));
    release.signature = *signature;

    // The duplicate check runs after signing, so a repeated version is refused only once the key
    // and file have been read. A storage error is passed through unchanged.
    const Result<std::optional<Release>> existing = storage.releaseByVersion(version);
    if (!existing)
        return existing.failure();
    if (*existing)
        return fail(QStringLiteral("Versiunea %1 este deja publicata.").arg(version));
    if (const Result<qint64> added = storage.addRelease(release); !added)
        return added.failure();
    return CommandOutcome(QStringLiteral("Versiunea %1 a fost publicata la %2 (%3, semnatura la "
                                         "aceeasi adresa cu \".sig\").")
                              .arg(version, WebServer::releasePath(version, release.fileName))
                              .arg(counted(release.file.size(), u"octet", u"octeti")));
}

// Storage answers false when no such version exists, which is reported as a failure (exit 1). An
// error is passed through.
CommandOutcome removeRelease(Storage& storage, const QString& version) {
    const Result<bool> removed = storage.removeRelease(version);
    if (!removed)
        return removed.failure();
    if (!*removed)
        return fail(QStringLiteral("Versiunea %1 nu este publicata.").arg(version));
    return CommandOutcome(QStringLiteral("Versiunea %1 a fost retrasa.").arg(version));
}

namespace {

// One row of the command table. `arguments` must match the count of positional arguments exactly,
// except for "release --remove", which takes none.
struct ServerCommand {
    const char* name;
    const char* usage;
    qsizetype arguments; ///< positional arguments after the command's name
    /// Runs with the database already open, except for "keygen" and "serve".
    std::function<int(const QCommandLineParser&, const QStringList&, Storage&)> run;
    // False for "serve", which opens the database in prepareStorage, and for "keygen", which needs
    // no database.
    bool opensStorage = true;
};

// Log lines go to out() when preparation succeeded and to err() when it failed, with the failure's
// message last. After a failure the command returns 1 without listening.
int serveCommand(const QCommandLineParser& parser, const QStringList&, Storage& storage) {
    QStringList log;
    const Result<void> prepared = prepareStorage(storage, parser.value(QStringLiteral("db")),
                                                 parser.value(QStringLiteral("sets")), log);
    if (!prepared)
        log.append(prepared.message());
    const bool ready = prepared.ok();
    for (const QString& line : std::as_const(log))
        (ready ? out() : err()) << line << Qt::endl;
    return ready ? serve(parser, storage) : 1;
}

// Built once on first use. Its order sets the order of the help text and of the command list in
// the positional argument's description.
const QList<ServerCommand>& serverCommands() {
    static const QList<ServerCommand> table{
        {"serve",
         "serve [--listen ADRESA:PORT] [--public-url URL] [--db ...] [--files DOSAR]\n"
         "        [--sets DOSAR] [--accel-redirect PREFIX] [--trusted-proxy ADRESA ...]",
         0, serveCommand, false},
        {"import", "import FISIER [--name NUME]", 1,
         [](const QCommandLineParser& parser, const QStringList& args, Storage& storage) {
             // An import failure and an import success both end in report; only the source of the
             // text differs.
             const Result<ImportedSet> outcome =
                 importSetFile(storage, args[0], parser.value(QStringLiteral("name")));
             if (!outcome)
                 return report(outcome.failure());
             return report(outcome->message);
         }},
        {"release",
         "release VERSIUNE FISIER --key CHEIE_PRIVATA [--files DOSAR]\n"
         "  release --remove VERSIUNE",
         2,
         [](const QCommandLineParser& parser, const QStringList& args, Storage& storage) {
             // With --remove, runServerCommand has required zero positional arguments, so `args`
             // is empty and is not indexed on this path.
             if (parser.isSet(QStringLiteral("remove")))
                 return report(removeRelease(storage, parser.value(QStringLiteral("remove"))));
             // Reached only with exactly two positional arguments and --key set, both checked
             // before dispatch.
             return report(
                 publishRelease(storage, args[0], args[1], parser.value(QStringLiteral("key"))));
         }},
        {"keygen", "keygen DOSAR", 1,
         [](const QCommandLineParser&, const QStringList& args, Storage&) {
             // Takes the folder as its only argument; the unopened Storage is ignored.
             return report(writeKeyPair(args[0]));
         },
         false},
        {"results", "results [--set NR]", 0,
         [](const QCommandLineParser& parser, const QStringList&, Storage& storage) {
             return listResults(parser, storage);
         }},
        {"news", "news TITLU TEXT", 2,
         [](const QCommandLineParser&, const QStringList& args, Storage& storage) {
             // Adds news without the key that prepareStorage passes, so the same title can be
             // added more than once.
             if (const Result<void> added = storage.addNews(args[0], args[1]); !added)
                 return report(added.failure());
             return report(QStringLiteral("Stirea a fost adaugata."));
         }},
    };
    return table;
}

QString commandHelp() {
    QString help = QStringLiteral(
        "Serverul web Quizora: arhiva de grile, noutati, rezultate si actualizari.\n\nComenzi:");
    // Each usage string goes on its own line, indented by two spaces, after the description;
    // multi-line usages carry their own indentation.
    for (const ServerCommand& command : serverCommands())
        help += QStringLiteral("\n  ") + QLatin1String(command.usage);
    return help;
}

} // namespace

// Declares every option for all commands, parses, picks the command by the first positional
// argument and checks its argument count. It applies --files, opens the database unless the
// command opens it itself, and then dispatches. Usage errors exit 2 and runtime failures exit 1.
int runServerCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(commandHelp());
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Adresa si portul (implicit 127.0.0.1:8017)."),
         QStringLiteral("adresa"), QStringLiteral("127.0.0.1:8017")},
        {QStringLiteral("public-url"),
         QStringLiteral("Adresa publica a serverului din legaturi si actualizari (implicit "
                        "http:// si adresa de ascultare)."),
         QStringLiteral("url")},
        {QStringLiteral("db"),
         QStringLiteral("Fisier SQLite sau postgres://utilizator@gazda:port/baza."),
         QStringLiteral("baza"), defaultDatabasePath()},
        {QStringLiteral("files"),
         QStringLiteral("Dosarul fisierelor versiunilor (implicit quizora-files langa baza "
                        "SQLite)."),
         QStringLiteral("dosar")},
        {QStringLiteral("accel-redirect"),
         QStringLiteral("Prefixul X-Accel-Redirect al descarcarilor de versiuni, cand nginx "
                        "trimite fisierele."),
         QStringLiteral("prefix")},
        {QStringLiteral("trusted-proxy"),
         QStringLiteral("Adresa unui proxy (nginx) al carui X-Forwarded-For numeste clientul; "
                        "se poate da de mai multe ori."),
         QStringLiteral("adresa")},
        {QStringLiteral("sets"), QStringLiteral("Dosarul seturilor importate la prima pornire."),
         QStringLiteral("dosar"), defaultSetsFolder()},
        {QStringLiteral("name"), QStringLiteral("Numele setului importat."),
         QStringLiteral("nume")},
        {QStringLiteral("key"), QStringLiteral("Cheia privata Ed25519 (PEM)."),
         QStringLiteral("fisier")},
        {QStringLiteral("set"), QStringLiteral("Doar rezultatele setului cu acest numar."),
         QStringLiteral("nr")},
        {QStringLiteral("remove"),
         QStringLiteral("Retrage versiunea publicata; se ofera din nou cea mai mare ramasa."),
         QStringLiteral("versiune")},
    });
    QStringList names;
    for (const ServerCommand& command : serverCommands())
        names.append(QLatin1String(command.name));
    parser.addPositionalArgument(QStringLiteral("comanda"), names.join(QStringLiteral(", ")));
    // QCommandLineParser::process prints and exits the process on --help or on an unknown option,
    // so the code below runs only on a successful parse.
    parser.process(arguments);

    QStringList args = parser.positionalArguments();
    // The command name is removed from `args`, leaving only its own arguments. With no positional
    // arguments the name is empty and matches no command.
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    const auto found = std::find_if(
        serverCommands().begin(), serverCommands().end(),
        [&name](const ServerCommand& command) { return name == QLatin1String(command.name); });
    // "release --remove VERSION" takes no file and no key.
    const bool removing =
        name == QLatin1String("release") && parser.isSet(QStringLiteral("remove"));
    const bool keyMissing =
        name == QLatin1String("release") && !removing && !parser.isSet(QStringLiteral("key"));
    // Short-circuit evaluation keeps `found` from being dereferenced when no command matched. For
    // example, "release 1.0 app.zip" without --key exits 2, "release --remove 1.0" passes with
    // zero arguments, and "release --remove 1.0 extra" exits 2.
    if (found == serverCommands().end() || args.size() != (removing ? 0 : found->arguments) ||
        keyMissing) {
        err() << parser.helpText();
        return 2;
    }
    Storage storage;
    // The files folder is set before open so that the open already sees it; "serve" passes it
    // through to its own open the same way.
    if (parser.isSet(QStringLiteral("files")))
        storage.setFilesFolder(parser.value(QStringLiteral("files")));
    if (found->opensStorage) {
        if (const Result<void> opened = storage.open(parser.value(QStringLiteral("db"))); !opened)
            return report(opened.failure());
    }
    return found->run(parser, args, storage);
}
