// SPDX-License-Identifier: GPL-3.0-or-later
// Loading large question sets: the whole load against the word-by-word
// exclusive words, against merely decoding the file, and across set sizes.
// `quizora-bench --peak-memory=N` instead loads one generated set of N
// questions (`--load-file=PATH` a given file) and prints the process's peak
// resident memory.
#include "generatedfile.h"
#include "oracle.h"
#include "reader.h"
#include "runbenchmarks.h"
#include "text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// Generated files, kept for the whole run.
const QString& setFile(int questions) {
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto& path = files[questions];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("set-%1.txt").arg(questions));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedSetFile(questions)) < 0)
            qFatal("cannot write the generated set");
    }
    return path;
}

void BM_Load(benchmark::State& state) {
    const QString& path = setFile(int(state.range(0)));
    for (auto _ : state) {
        auto outcome = std::make_unique<LoadOutcome>(LoadFromFile(path));
        if (!outcome->ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(outcome->set.all_exclusive_words.size());
        // Dropping the set belongs to the next load, not to this one.
        state.PauseTiming();
        outcome.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The same load with every exclusive word found by comparing it with every
// wrong answer of the set.
void BM_LoadLiteral(benchmark::State& state) {
    const QString& path = setFile(int(state.range(0)));
    for (auto _ : state) {
        LoadOutcome outcome = LoadFromFile(path);
        // The load already finished the set the fast way; finishing it again
        // the slow way makes this at most slightly slower than a pure slow
        // load, which only understates the gain.
        FinishSetLiteral(outcome.set);
        benchmark::DoNotOptimize(outcome.set.all_exclusive_words.size());
        state.PauseTiming();
        outcome = {};
        state.ResumeTiming();
    }
}

void BM_ReadAndDecode(benchmark::State& state) {
    const QString& path = setFile(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        const QString text = QString::fromUtf8(file.readAll());
        benchmark::DoNotOptimize(text.size());
    }
}

BENCHMARK(BM_Load)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLiteral)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDecode)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int measurePeakMemory(const QString& path) {
    const long before = peakResidentKiB();
    const LoadOutcome outcome = LoadFromFile(path);
    const long after = peakResidentKiB();
    std::printf("questions: %d, file: %lld bytes, loaded: %s\n", outcome.set.question_count,
                static_cast<long long>(QFile(path).size()), outcome.ok ? "yes" : "no");
    std::printf("peak resident memory: %ld KiB before the load, %ld KiB after (+%ld KiB)\n", before,
                after, after - before);
    return outcome.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--peak-memory=", 14) == 0)
            return measurePeakMemory(setFile(std::atoi(argv[i] + 14)));
        if (std::strncmp(argv[i], "--load-file=", 12) == 0)
            return measurePeakMemory(QString::fromLocal8Bit(argv[i] + 12));
    }
    return runBenchmarks(argc, argv);
}
