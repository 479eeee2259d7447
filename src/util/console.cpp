// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

#include <cstdio>

// Made on first call and kept. Output is buffered until it is flushed or destroyed at exit.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}
