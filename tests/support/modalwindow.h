// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

/// Hands the first modal window of type T that appears to `inspect`, from
/// inside its own event loop; nothing happens once `context` is gone.
template <typename T> void whenModal(QObject* context, std::function<void(T*)> inspect) {
    auto* poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, context, [poll, inspect] {
        // dynamic_cast: test subclasses of a window need no Q_OBJECT of their own.
        if (auto* window = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            inspect(window);
        }
    });
    poll->start();
}
