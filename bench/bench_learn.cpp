// SPDX-License-Identifier: GPL-3.0-or-later
// Learning on a generated 100,000-question set: the search (hit list and its
// page) against a plain case-insensitive scan of the same texts, the window's
// logic at opening, and the next question.
// `quizora-bench-learn --open-window=N` instead opens the learning window on
// a generated set of N questions (offscreen unless QT_QPA_PLATFORM names a
// platform) and prints how long it took; `--search-window=N` searches a
// common term there and prints when the first hits showed and the memory of
// the program and its HTML engine.
#include "htmlview.h"
#include "learning.h"
#include "learningwindow.h"
#include "runbenchmarks.h"
#include "search.h"
#include "services.h"
#include "settings.h"
#include "statistics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int setSize = 100000;

// Words of two to four syllables; "ra" stands in most texts, "zugravit
// xilofon" only in every 10,000th question.
const QStringList& vocabulary() {
    static const QStringList words = [] {
        static const char* const syllables[] = {"ra", "ta", "le", "gi", "po", "lu", "me",
                                                "ni", "co", "de", "st", "pe", "na", "tu"};
        QRandomGenerator random(20261213);
        QStringList list;
        for (int i = 0; i < 5000; ++i) {
            QString word;
            for (int s = random.bounded(2, 5); s > 0; --s)
                word += QLatin1String(syllables[random.bounded(int(std::size(syllables)))]);
            list << word;
        }
        return list;
    }();
    return words;
}

QString sentence(QRandomGenerator& random, int length) {
    const QStringList& words = vocabulary();
    QStringList picked;
    for (int i = 0; i < length; ++i)
        picked << words.at(random.bounded(int(words.size())));
    picked.first()[0] = picked.first().at(0).toUpper();
    return picked.join(u' ');
}

rec_grila generatedSet(int questions) {
    QRandomGenerator random(42);
    rec_grila set;
    set.answer_count = 4;
    set.questions.reserve(questions);
    for (int i = 0; i < questions; ++i) {
        rec_intrebare q;
        q.text = QString::number(i + 1) + QStringLiteral(". ") + sentence(random, 12) + u'?';
        if (i % 10000 == 0)
            q.text += QStringLiteral(" Zugravit XILOFON?");
        for (char letter : {'A', 'B', 'C', 'D'})
            q.answers << QLatin1Char(letter) + QStringLiteral(") ") +
                             sentence(random, random.bounded(3, 9));
        q.reserved_answers = QStringList(4, QString());
        q.correct = random.bounded(4);
        set.questions << q;
    }
    set.question_count = questions;
    FinishSet(set);
    return set;
}

const rec_grila& bigSet() {
    static const rec_grila set = generatedSet(setSize);
    return set;
}

// The search texts: a common and a rare one, each of two words.
const char* const searchTexts[] = {"RA le", "zugravit xilofon"};

SearchOptions options(bool exact, bool marked = true) {
    SearchOptions o;
    o.exactText = exact;
    o.markFound = marked;
    return o;
}

// The hit list and every byte of its page, read as the view reads it.
void BM_Search(benchmark::State& state) {
    const rec_grila& set = bigSet();
    const QList<int> states(set.questions.size(), stNeasimilata);
    const QString text = QLatin1String(searchTexts[state.range(0)]);
    const SearchOptions chosen = options(state.range(1) != 0, state.range(2) != 0);
    qsizetype hits = 0;
    qint64 pageBytes = 0;
    QByteArray buffer(qsizetype{64} * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        const QuestionList found = searchQuestions(set, states, text, chosen);
        hits = found.questions.size();
        const std::unique_ptr<QIODevice> page(found.html.open({}));
        pageBytes = 0;
        for (qint64 read; (read = page->read(buffer.data(), buffer.size())) > 0;)
            pageBytes += read;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["hits"] = double(hits);
    state.counters["page_bytes"] = double(pageBytes);
}

// What the search is measured against: every searched text compared with
// every term, case-insensitively, and nothing built.
void BM_PlainScan(benchmark::State& state) {
    const rec_grila& set = bigSet();
    const QStringList terms =
        searchTerms(QLatin1String(searchTexts[state.range(0)]), state.range(1) != 0);
    for (auto _ : state) {
        qsizetype found = 0;
        for (const rec_intrebare& q : set.questions) {
            for (const QString& term : terms) {
                found += q.text.contains(term, Qt::CaseInsensitive);
                for (const QString& answer : q.answers)
                    found += answer.contains(term, Qt::CaseInsensitive);
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

// The window's logic at opening: its copy, the statistics tab, the first page.
void BM_OpenLogic(benchmark::State& state) {
    const rec_grila& set = bigSet();
    const rec_setari settings;
    for (auto _ : state) {
        LearningSession session(CopySet(set), settings);
        benchmark::DoNotOptimize(statisticsPage(session.set(), true, 20, 5).size());
        benchmark::DoNotOptimize(session.page(revealAnswered, true).size());
    }
}

void BM_NextQuestion(benchmark::State& state) {
    const rec_setari settings;
    LearningSession session(CopySet(bigSet()), settings);
    for (auto _ : state) {
        session.goNext();
        benchmark::DoNotOptimize(session.page(revealAnswered, true).size());
    }
}

// Arguments: search text (0 common, 1 rare), "Cauta textul exact" (0 off, 1 on)
// and, for the search, "Evidentiaza aparitiile gasite" (0 off, 1 on).
BENCHMARK(BM_Search)->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScan)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLogic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMicrosecond);

/// Runs events until `done` holds.
template <typename Condition> void waitUntil(Condition done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

/// The engine's own floor: a fresh view, shown, loading a program page.
qint64 pageInFreshView(const QString& html) {
    QElapsedTimer clock;
    clock.start();
    HtmlView view;
    view.resize(757, 392);
    view.show();
    qint64 loaded = 0;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                     [&] { loaded = std::max<qint64>(clock.elapsed(), 1); });
    view.writeHtml(html);
    waitUntil([&] { return loaded != 0; });
    return loaded;
}

/// Opens the window twice (the first opening also starts the HTML engine)
/// and prints each opening's times until its first question and its
/// statistics have loaded, then the times the first question and an empty
/// page take in a fresh view.
/// Offscreen unless QT_QPA_PLATFORM says otherwise.
int measureWindowOpening(int questions, int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + QByteArrayLiteral(" --no-sandbox"));
    QApplication app(argc, argv);
    const rec_grila set = generatedSet(questions);
    Services services;
    const rec_setari settings;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        TfrmInvatare window(services, settings, set);
        const qint64 built = clock.elapsed();
        window.show();
        const qint64 shown = clock.elapsed();
        qint64 questionShown = 0;
        qint64 statisticsShown = 0;
        const auto whenLoaded = [&](QWebEngineView* view, qint64& at) {
            QObject::connect(view, &QWebEngineView::loadFinished, &window,
                             [&] { at = std::max<qint64>(clock.elapsed(), 1); });
        };
        whenLoaded(window.browserQuestion, questionShown);
        whenLoaded(window.browserStatistica, statisticsShown);
        waitUntil([&] { return questionShown != 0 && statisticsShown != 0; });
        std::printf("%s opening, %d questions: window built in %lld ms, shown after %lld ms, "
                    "first question loaded after %lld ms, statistics after %lld ms\n",
                    round == 0 ? "first" : "second", questions, static_cast<long long>(built),
                    static_cast<long long>(shown), static_cast<long long>(questionShown),
                    static_cast<long long>(statisticsShown));
    }
    const QString firstQuestion =
        LearningSession(CopySet(set), settings).page(revealAnswered, true);
    std::printf("the first question in a fresh view: loaded after %lld ms\n",
                static_cast<long long>(pageInFreshView(firstQuestion)));
    std::printf("an empty page in a fresh view: loaded after %lld ms\n",
                static_cast<long long>(pageInFreshView(QString())));
    return 0;
}

/// Resident memory of this process and every process it started (the
/// HTML engine's), in MiB, from /proc.
double familyResidentMiB() {
    struct Process {
        qint64 parent = 0;
        double residentKiB = 0;
    };
    const auto field = [](const QByteArray& status, const char* name) {
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith(name))
                return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').first();
        }
        return QByteArray();
    };
    QHash<qint64, Process> processes;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/status").arg(entry));
        if (entry.toLongLong() > 0 && file.open(QIODevice::ReadOnly)) {
            const QByteArray status = file.readAll();
            processes.insert(entry.toLongLong(), {field(status, "PPid:").toLongLong(),
                                                  field(status, "VmRSS:").toDouble()});
        }
    }
    const qint64 self = QCoreApplication::applicationPid();
    double kib = 0;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        // Up the chain of parents to this process, or to the end of it.
        qint64 pid = it.key();
        while (pid != self && processes.contains(pid) && pid > 1)
            pid = processes.value(pid).parent;
        if (pid == self)
            kib += it->residentKiB;
    }
    return kib / 1024;
}

/// Searches a common term in the learning window on a set of N questions and
/// prints when the first hits showed and the memory of the program and its
/// HTML engine before the search, then and 20 s later.
int measureSearchWindow(int questions, int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + QByteArrayLiteral(" --no-sandbox"));
    QApplication app(argc, argv);
    Services services;
    const rec_setari settings;
    TfrmInvatare window(services, settings, generatedSet(questions));
    window.show();
    bool loaded = false;
    QObject::connect(window.browserQuestion, &QWebEngineView::loadFinished, &window,
                     [&] { loaded = true; });
    waitUntil([&] { return loaded; });
    const double before = familyResidentMiB();
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    QObject::connect(window.browserCautare, &QWebEngineView::loadFinished, &window,
                     [&] { shown = true; });
    window.txtCauta->setText(QStringLiteral("ra"));
    window.butCauta->click();
    waitUntil([&] { return shown; });
    const qint64 firstHits = clock.elapsed();
    const double atFirst = familyResidentMiB();
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("search \"ra\" on %d questions: %s; first hits loaded after %lld ms; program and "
                "engine %.0f MiB before, %.0f MiB then (+%.0f), %.0f MiB 20 s later (+%.0f)\n",
                questions, qPrintable(window.lblCautareNumar->text()),
                static_cast<long long>(firstHits), before, atFirst, atFirst - before,
                familyResidentMiB(), familyResidentMiB() - before);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--open-window=", 14) == 0)
            return measureWindowOpening(std::atoi(argv[i] + 14), argc, argv);
        if (std::strncmp(argv[i], "--search-window=", 16) == 0)
            return measureSearchWindow(std::atoi(argv[i] + 16), argc, argv);
    }
    return runBenchmarks(argc, argv);
}
