// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

/// Runs `inspect` on the next modal window of type T once it is shown: a test
/// reaches a window that a command opens with exec().
template <typename T> void whenModal(QObject* context, std::function<void(T*)> inspect) {
    auto* poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, context, [poll, inspect] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            inspect(window);
        }
    });
    poll->start();
}
