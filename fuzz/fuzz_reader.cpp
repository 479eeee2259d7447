// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through both line splitters, the parse and FinishSet.
#include "reader.h"

#include <cstddef>
#include <cstdint>

namespace {

void parse(const QStringList& lines) {
    rec_grila set;
    set.answer_count = CountVariantsInLines(lines);
    const LoadOutcome outcome = parseQuestions(set, lines, [](const LoadStep& step) {
        if (step.position < 0 || step.position > 100)
            __builtin_trap();
    });
    if (outcome.ok) {
        for (const rec_intrebare& q : outcome.set.questions) {
            if (q.correct < 0 || q.correct >= outcome.set.answer_count ||
                q.exclusive_word_count != q.exclusive_words.size())
                __builtin_trap();
        }
    }
    (void)outcome.errorText();
    (void)outcome.lastStep.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    parse(fileLines(bytes));
    parse(bodyLines(bytes));
    return 0;
}
