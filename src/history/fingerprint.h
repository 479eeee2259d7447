// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "questionset.h"

#include <QString>

/// What recognises a set wherever it was loaded from: the SHA-256 (64 hex
/// digits) of its questions, answers and correct answers. The name, the
/// source and the online identifier do not count, so the same set from
/// another folder or downloaded again gives the same fingerprint, and any
/// change to a question, an answer or a key gives another.
QString setFingerprint(const rec_grila& set);
