// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Whether `offered` is a later version than `own`: both are dotted numbers
/// ("10.0.18"), compared number by number ("10.0.18" after "10.0.9", and
/// "10.0.16.0" the same as "10.0.16"). A text that is not such a version is
/// never later, so it is never installed: a signed older release offered
/// again would bring back the holes it was replaced for.
bool isLaterVersion(const QString& offered, const QString& own);

/// Whether `signedVersion` is older than `own`, or no dotted version at all.
bool isOlderVersion(const QString& signedVersion, const QString& own);
