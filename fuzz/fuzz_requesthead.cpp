// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the first bytes of a request: the head is judged whole
// and as it arrives in two pieces, and both must agree.
#include "requesthead.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check(const Refusal& refusal) {
    if (refusal.status < 400 || refusal.status > 599 || !refusal.reason || !refusal.text ||
        std::strlen(refusal.text) == 0)
        __builtin_trap();
}

void check(const HeadScan& scan, qsizetype size) {
    if (scan.refusal) {
        check(*scan.refusal);
        if (scan.end != -1)
            __builtin_trap();
    } else if (scan.end < -1 || scan.end > size || scan.end > maxRequestHeadBytes) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const HeadScan whole = scanHead(bytes);
    check(whole, bytes.size());

    // The same bytes in two pieces, the second searched from where the
    // first ended, as a connection reads them.
    const qsizetype split = bytes.isEmpty() ? 0 : qsizetype(data[0]) % (bytes.size() + 1);
    const QByteArray first = bytes.first(split);
    const HeadScan early = scanHead(first);
    check(early, first.size());
    if (!early.refusal && early.end < 0) {
        const HeadScan late = scanHead(bytes, qMax<qsizetype>(0, split - 2));
        check(late, bytes.size());
        if (late.refusal.has_value() != whole.refusal.has_value() ||
            (!late.refusal && late.end != whole.end))
            __builtin_trap();
    }

    if (whole.end >= 0) {
        Head head;
        if (const auto refusal = readHead(bytes.first(whole.end), head))
            check(*refusal);
        else if (head.bodyLength < 0 || head.bodyLength > maxRequestBodyBytes)
            __builtin_trap();
    }
    // Whatever a caller hands it, the head reader does not fall over.
    Head any;
    if (const auto refusal = readHead(bytes, any))
        check(*refusal);
    return 0;
}
