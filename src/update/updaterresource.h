// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

/// The updater the program carries (resource "app_update"); empty when it is
/// missing.
QByteArray carriedUpdater();
