// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the first bytes of a request: the head is judged whole
// and as it arrives in two pieces, both must agree, and an accepted head
// stays within what the HTTP layer reads alike.
#include "requesthead.h"

#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

void check(const Refusal& refusal) {
    if (refusal.status < 400 || refusal.status > 599 || !refusal.reason || !refusal.text ||
        std::strlen(refusal.text) == 0)
        __builtin_trap();
}

// What a reader makes of `bytes` given in two pieces, split at `split`.
struct Reading {
    qsizetype taken = 0;
    bool complete = false;
    std::optional<Refusal> refusal;
    QByteArray head;
};

Reading read(const QByteArray& bytes, qsizetype split) {
    HeadReader reader;
    Reading reading;
    reading.taken = reader.take(QByteArrayView(bytes).first(split));
    if (!reader.isComplete() && !reader.refusal())
        reading.taken += reader.take(QByteArrayView(bytes).sliced(split));
    reading.complete = reader.isComplete();
    reading.refusal = reader.refusal();
    reading.head = reader.head();
    if (reading.refusal)
        check(*reading.refusal);
    if (reading.complete == reading.refusal.has_value() && reading.complete)
        __builtin_trap();
    return reading;
}

// A head the HTTP layer is handed never has more fields or longer lines
// than it reads.
void checkLimits(const QByteArray& head) {
    if (head.size() > maxRequestHeadBytes)
        __builtin_trap();
    int lines = 0;
    for (const QByteArray& line : head.split('\n')) {
        if (line.size() > maxRequestLineBytes + 1)
            __builtin_trap();
        lines += line.isEmpty() || line == "\r" ? 0 : 1;
    }
    if (lines - 1 > maxRequestHeaderFields)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Reading whole = read(bytes, bytes.size());
    // The same bytes in two pieces, as a connection may read them: the
    // same head, refused or not alike.
    const qsizetype split = bytes.isEmpty() ? 0 : qsizetype(data[0]) % (bytes.size() + 1);
    const Reading pieces = read(bytes, split);
    if (pieces.complete != whole.complete ||
        pieces.refusal.has_value() != whole.refusal.has_value() ||
        (whole.complete && (pieces.taken != whole.taken || pieces.head != whole.head)))
        __builtin_trap();

    if (whole.complete) {
        if (whole.head != bytes.first(whole.taken))
            __builtin_trap();
        Head head;
        if (const auto refusal = readHead(whole.head, head))
            check(*refusal);
        else if (head.bodyLength < 0 || head.bodyLength > maxRequestBodyBytes)
            __builtin_trap();
        else
            checkLimits(whole.head);
    }
    // Whatever a caller hands it, the head reader does not fall over.
    Head any;
    if (const auto refusal = readHead(bytes, any))
        check(*refusal);
    return 0;
}
