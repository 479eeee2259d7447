// SPDX-License-Identifier: GPL-3.0-or-later
// A whole exam run that asks every question of the set: the draw with a
// constant-time check of the questions already drawn, against the same draw
// scanning the drawn list before every attempt.
#include "exam.h"
#include "random.h"

#include <benchmark/benchmark.h>

namespace {

rec_grila setOf(int count) {
    rec_grila set;
    set.answer_count = 2;
    set.question_count = count;
    rec_intrebare q;
    q.text = QStringLiteral("1. Intrebare");
    q.answers = {QStringLiteral("A) da"), QStringLiteral("B) nu")};
    set.questions = QList<rec_intrebare>(count, q);
    return set;
}

void BM_ExamAllQuestions(benchmark::State& state) {
    const int count = int(state.range(0));
    const rec_grila set = setOf(count);
    RandomGenerator random;
    for (auto _ : state) {
        ExamRun run(set, ExamSettings{count, 5, 0}, random);
        while (run.AnswerExamQuestion(0)) {
        }
        benchmark::DoNotOptimize(run.score());
    }
}

// The draw as a scan of everything drawn so far, before every attempt.
void BM_ScanningDraw(benchmark::State& state) {
    const int count = int(state.range(0));
    RandomGenerator random;
    for (auto _ : state) {
        QList<int> drawn;
        while (drawn.size() < count) {
            int q = 0;
            do {
                random.reseed();
                q = random.draw(count);
            } while (drawn.contains(q));
            drawn << q;
        }
        benchmark::DoNotOptimize(drawn.data());
    }
}

} // namespace

BENCHMARK(BM_ExamAllQuestions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanningDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
