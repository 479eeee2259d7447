// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

// ThreadSanitizer sees no lock taken inside Qt (Qt is not built with it), so
// a call handed to another thread's event loop looks unsynchronised to it.
// QMetaObject::invokeMethod(object, handedOver(call), ...) marks the handover
// once the call is built and its takeover before it runs; after a blocking
// call the caller calls takeOver() for what the call wrote. The marks are one
// address for all, set before anything the call carries is read. They are
// nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define QUIZORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUIZORA_TSAN 1
#endif
#endif

#ifdef QUIZORA_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline char threadHandoffMark;
inline void handOver() {
    __tsan_release(&threadHandoffMark);
}
inline void takeOver() {
    __tsan_acquire(&threadHandoffMark);
}
#else
inline void handOver() {}
inline void takeOver() {}
#endif

template <typename Call> class HandedOver {
public:
    explicit HandedOver(Call call) : m_call(std::move(call)) { handOver(); }
    // Qt moves the call into what it posts: the mark follows the last move.
    HandedOver(HandedOver&& other) noexcept : m_call(std::move(other.m_call)) {
        other.m_moved = true;
        handOver();
    }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    // The call that was posted is destroyed by whichever thread lets it go
    // last; what was moved from stays with the poster.
    ~HandedOver() {
        if (!m_moved)
            takeOver();
    }

    void operator()() {
        takeOver();
        m_call();
        handOver();
    }

private:
    Call m_call;
    bool m_moved = false;
};

template <typename Call> HandedOver<Call> handedOver(Call call) {
    return HandedOver<Call>(std::move(call));
}
