// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tetrisgame.h"

#include <QList>
#include <memory>

/// Hands out the given draws in order, then zeros (every piece a square).
inline GameRandom scripted(QList<int> draws = {}) {
    auto queue = std::make_shared<QList<int>>(std::move(draws));
    return [queue](int) { return queue->isEmpty() ? 0 : queue->takeFirst(); };
}
