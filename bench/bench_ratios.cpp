// SPDX-License-Identifier: GPL-3.0-or-later
// The goals for large sets, each a ratio against a plain baseline on the same
// generated file (100,000 questions, diacritics, CR LF; once more with a
// byte-order mark) in the same run. Cold figures come from fresh processes of
// this program, several rounds taken in turns; their median is printed.
//   quizora-bench-ratios [--cli=PATH-TO-quizora-cli] [--rounds=N]
#include "generatedfile.h"
#include "listedpage.h"
#include "reader.h"
#include "search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The environment handed unchanged to every child that runChild starts, so variables set for this
// run reach the measuring processes too.
extern char** environ;

namespace {

// The entries a view shows first (GrowingList::firstEntries).
constexpr qsizetype firstEntries = 100;

// The process's peak resident memory since it started its program. (Unlike
// getrusage's, which a started program inherits from the one that started it.)
long peakResidentKiB() {
    // VmHWM in this file is the kernel's high-water mark of resident memory for this process since
    // it started its program.
    QFile status(QStringLiteral("/proc/self/status"));
    // Without a readable /proc both readings are 0, so a child's growth figure comes out as 0.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line reads like "VmHWM:   81234 kB": mid(6) drops the label, and the first
        // space-separated word after trimming is the number in KiB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Takes a copy and sorts it. With an even count it picks the upper of the two middle values: for 4
// values it takes index 2, the third smallest. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The first three fields of /proc/loadavg, the 1, 5 and 15 minute load averages, show how busy the
// machine was around the figures.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

void printRatio(const char* what, double measured, double baseline, const char* unit, double goal) {
    // For example, 450 ms measured against a 200 ms baseline gives 2.25x, which meets a goal of 3.
    // A baseline of 0 or less gives a ratio of 0.
    const double ratio = baseline > 0 ? measured / baseline : 0;
    std::printf("%-58s %9.1f / %9.1f %-3s = %5.2fx   goal <= %.1fx  %s\n", what, measured, baseline,
                unit, ratio, goal, ratio <= goal ? "ok" : "MISSED");
}

struct ChildRun {
    // Whatever the child wrote to its standard output, read back from the output file after it
    // exited.
    QByteArray out;
    long peakKiB = 0; ///< the whole process's peak resident memory
};

// Runs a program with its output in a file, and gives that output and the
// child's peak memory (from wait4, which only a direct child gives). That
// peak is at least the starting process's own, so this process stays small
// until the last child has run.
ChildRun runChild(const QStringList& command, const QString& outPath) {
    // The arguments are converted to the local 8-bit encoding and kept in `encoded`, so the char
    // pointers in argv stay valid until the spawn.
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(command.size()));
    for (const QString& part : command)
        encoded.push_back(part.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& part : encoded)
        argv.push_back(part.data());
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outPath.toLocal8Bit();
    // The child's descriptor 1 is opened onto outPath and truncated. Each run therefore replaces
    // the previous run's output, which lets coldLoad reuse one scratch path.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    ChildRun run;
    // posix_spawn does not search PATH, so command's first entry must be a path to the program. A
    // failed start ends the whole run.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Blocks until the child exits and fills `usage` with that child's resources. On Linux,
    // ru_maxrss is in KiB.
    wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    QFile file(outPath);
    if (file.open(QIODevice::ReadOnly))
        run.out = file.readAll();
    return run;
}

// Processor time this process used so far (user and system), in ms: on a
// shared machine it swings less than the wall clock.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        // For example, tv_sec 2 and tv_usec 500000 give 2000 + 500 = 2500 ms.
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// --- In a fresh process -----------------------------------------------------

int childRead(const QString& path) {
    // Prints four space-separated fields: wall ms, peak growth in KiB, processor ms, and the
    // decoded length. coldLoad reads fields 0 and 2 of this output.
    const long before = peakResidentKiB();
    const double processorBefore = processorMs();
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(file.readAll());
    // The clock stops once the text is decoded, so printing is not part of the time.
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%f %ld %f %lld\n", ms, peakResidentKiB() - before, processorMs() - processorBefore,
                qlonglong(text.size()));
    return 0;
}

// Uses the same four fields as childRead, with the question count last. Its field 1 is the growth
// that coldLoad compares with the file size. It still prints when the load fails, but exits with
// 1.
int childLoad(const QString& path) {
    const long before = peakResidentKiB();
    const double processorBefore = processorMs();
    QElapsedTimer clock;
    clock.start();
    const LoadOutcome outcome = LoadFromFile(path);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%f %ld %f %d\n", ms, peakResidentKiB() - before, processorMs() - processorBefore,
                outcome.set.question_count);
    return outcome.ok ? 0 : 1;
}

// --- The comparisons ----------------------------------------------------------

struct Files {
    // Declared first, so it is constructed before the paths below are taken from it. Destroying a
    // Files removes the directory and the generated files.
    QTemporaryDir dir;
    QString plain = dir.filePath(QStringLiteral("set-100k.txt"));
    QString bom = dir.filePath(QStringLiteral("set-100k-bom.txt"));
    QString small = dir.filePath(QStringLiteral("set-10k.txt"));
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short or failed write ends the program, so no measurement runs on a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the generated set");
}

// Runs in a child, so generating 100,000 questions never raises this process's peak memory, which
// each later child starts from.
int childGenerate(const QString& folder) {
    const Files names;
    // The paths are compared by address to choose the content: small gets 10,000 questions, bom
    // gets the byte-order mark, and plain gets 100,000 questions without it.
    for (const QString* path : {&names.plain, &names.bom, &names.small}) {
        const QString target = folder + u'/' + QFileInfo(*path).fileName();
        writeFile(target,
                  generatedSetFile(path == &names.small ? 10000 : 100000, path == &names.bom));
    }
    return 0;
}

void coldLoad(const QString& self, const QString& path, const QString& label, int rounds,
              const QString& scratch) {
    std::vector<double> readMs, loadMs, readCpu, loadCpu, growth;
    // Each round runs a read child and then a load child, so a change in machine load during the
    // run affects both sides alike.
    for (int round = 0; round < rounds; ++round) {
        const QList<QByteArray> read =
            runChild({self, QStringLiteral("--child-read=") + path}, scratch).out.split(' ');
        const QList<QByteArray> load =
            runChild({self, QStringLiteral("--child-load=") + path}, scratch).out.split(' ');
        // Fewer than four fields means a child printed nothing usable, for example because it
        // could not open the file.
        if (read.size() < 4 || load.size() < 4)
            qFatal("a measuring process failed");
        readMs.push_back(read[0].toDouble());
        loadMs.push_back(load[0].toDouble());
        readCpu.push_back(read[2].toDouble());
        loadCpu.push_back(load[2].toDouble());
        // The load child's peak growth, converted from KiB to MiB to match the file size below.
        growth.push_back(load[1].toDouble() / 1024);
    }
    const double fileMiB = double(QFile(path).size()) / (1024 * 1024);
    printRatio(qPrintable(QStringLiteral("cold load / (read + decode), ") + label), median(loadMs),
               median(readMs), "ms", 3);
    printRatio(qPrintable(QStringLiteral("  the same in processor time, ") + label),
               median(loadCpu), median(readCpu), "ms", 3);
    printRatio(qPrintable(QStringLiteral("peak memory growth of the load / file size, ") + label),
               median(growth), fileMiB, "MiB", 3);
}

void inspectPeak(const QString& cli, const QString& path, const QString& scratch) {
    // The peak comes from wait4 and covers the whole cli process, including its start-up, not only
    // the load.
    const ChildRun check = runChild({cli, QStringLiteral("check"), path}, scratch);
    const ChildRun inspect = runChild({cli, QStringLiteral("inspect"), path}, scratch);
    const double fileMiB = double(QFile(path).size()) / (1024 * 1024);
    printRatio("quizora-cli check, whole process peak / file size", double(check.peakKiB) / 1024,
               fileMiB, "MiB", 3);
    printRatio("quizora-cli inspect, whole process peak / file size",
               double(inspect.peakKiB) / 1024, fileMiB, "MiB", 3);
}

// Milliseconds of `work`, the median of several runs.
double timed(int rounds, const std::function<void()>& work) {
    // Each run is timed on its own, and the median damps one slow run.
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// What a search view gets first: the hit list and the first entries' bytes.
QByteArray firstPage(const rec_grila& set, const QList<int>& states, const QString& text) {
    SearchOptions options;
    options.exactText = true;
    options.markFound = true;
    const QuestionList found = searchQuestions(set, states, text, options);
    // Only the first firstEntries entries are turned into UTF-8 bytes, as a view would request
    // them first.
    return found.html.entries(0, firstEntries).toUtf8();
}

// The baseline: every searched text compared case-insensitively, nothing built.
qsizetype plainScan(const rec_grila& set, const QString& term) {
    qsizetype found = 0;
    for (const rec_intrebare& q : set.questions) {
        // Counts questions with at least one hit. Because contains comes first in the `||` below,
        // every answer is still compared after a hit.
        bool hit = q.text.contains(term, Qt::CaseInsensitive);
        for (const QString& answer : q.answers)
            hit = answer.contains(term, Qt::CaseInsensitive) || hit;
        found += hit;
    }
    return found;
}

void searchPages(const Files& files, int rounds) {
    const LoadOutcome big = LoadFromFile(files.plain);
    const LoadOutcome small = LoadFromFile(files.small);
    if (!big.ok || !small.ok)
        qFatal("the generated sets do not load");
    const QList<int> bigStates(big.set.questions.size(), 2);
    const QList<int> smallStates(small.set.questions.size(), 2);
    for (const char* term : {"ra", "zugravit xilofon"}) {
        const QString text = QLatin1String(term);
        // The results are added into sink so the work in each lambda is used.
        qsizetype sink = 0;
        const double page =
            timed(rounds, [&] { sink += firstPage(big.set, bigStates, text).size(); });
        const double plain = timed(rounds, [&] { sink += plainScan(big.set, text); });
        printRatio(
            qPrintable(
                QStringLiteral("first page of a marked search / plain scan, \"%1\"").arg(text)),
            page, plain, "ms", 1.5);
        (void)sink;
    }
    // Only the first entries are built, so the first page's size should barely grow from 10,000 to
    // 100,000 questions. The goal here is 1.1.
    const double bigBytes = double(firstPage(big.set, bigStates, QStringLiteral("ra")).size());
    const double smallBytes =
        double(firstPage(small.set, smallStates, QStringLiteral("ra")).size());
    printRatio("first page bytes of \"ra\", 100k / 10k questions", bigBytes / 1024,
               smallBytes / 1024, "KiB", 1.1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The child modes return before anything is generated or spawned, so a child never starts
        // children of its own.
        if (arg.startsWith(QLatin1String("--child-read=")))
            return childRead(arg.section(u'=', 1));
        if (arg.startsWith(QLatin1String("--child-load=")))
            return childLoad(arg.section(u'=', 1));
        if (arg.startsWith(QLatin1String("--child-generate=")))
            return childGenerate(arg.section(u'=', 1));
        if (arg.startsWith(QLatin1String("--cli=")))
            cli = arg.section(u'=', 1);
        if (arg.startsWith(QLatin1String("--rounds=")))
            rounds = std::max(1, arg.section(u'=', 1).toInt());
    }
    const Files files;
    // One output file serves every child in turn, since runChild truncates it and reads it back
    // after each exit.
    const QString scratch = files.dir.filePath(QStringLiteral("child-output"));
    const QString self = QCoreApplication::applicationFilePath();
    runChild({self, QStringLiteral("--child-generate=") + files.dir.path()}, scratch);
    std::printf("generated set: 100,000 questions, %.1f MiB; load average before: %s\n",
                double(QFile(files.plain).size()) / (1024 * 1024), qPrintable(loadAverage()));
    std::printf("cold figures: median of %d fresh processes each, taken in turns\n", rounds);
    coldLoad(self, files.plain, QStringLiteral("CR LF"), rounds, scratch);
    coldLoad(self, files.bom, QStringLiteral("byte-order mark"), rounds, scratch);
    // The cli peak figures appear only when --cli names the program.
    if (!cli.isEmpty())
        inspectPeak(cli, files.plain, scratch);
    searchPages(files, rounds);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
