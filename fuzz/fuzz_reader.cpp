// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the reader of downloaded sets, the reader of files
// and its line splitter, the parse and FinishSet.
#include "reader.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const LoadOutcome& outcome) {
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
    const auto inRange = [](const LoadStep& step) {
        if (step.position < 0 || step.position > 100)
            __builtin_trap();
    };
    const QString url = QStringLiteral("http://127.0.0.1/grile/Fuzz+set.txt?get=1");
    check(readDownloadedSet(bytes, url, inRange));
    check(readSetText(bytes, QStringLiteral("Fuzz set.txt")));
    // A file's bytes, split as a file is, served and read again as a download.
    check(readDownloadedSet(fileLines(bytes).join(QStringLiteral("\r\n")).toUtf8(), url, inRange));
    return 0;
}
