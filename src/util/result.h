// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>
#include <variant>

/// Why a call failed, in Romanian words the user may read as they stand.
struct Failure {
    QString message;
};

/// The one way a call that can fail answers: its value, or a `Failure`.
/// Discarding it is a compile warning, so no failure goes unread.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    /// Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    /// Only when !ok().
    const Failure& failure() const { return std::get<1>(m_state); }
    /// The failure's text; empty when the call succeeded.
    QString message() const { return ok() ? QString() : failure().message; }

private:
    std::variant<T, Failure> m_state;
};

/// A call that gives nothing back but may fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)), m_ok(false) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return ok(); }
    /// Only when !ok().
    const Failure& failure() const { return m_failure; }
    QString message() const { return m_failure.message; }

private:
    Failure m_failure;
    bool m_ok = true;
};

/// Shorthand for a failure with this text: `return fail(tr("..."));`
inline Failure fail(QString message) {
    return Failure{std::move(message)};
}
