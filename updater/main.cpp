// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-updater PROGRAM FOLDER: started by the program with its own path
// (blanks written as "%32") and the folder of the update just before the
// program ends; checks the new version there and puts it in place.
#include "updaterjob.h"

#include <QCoreApplication>

namespace {
// The program ends right after starting the updater; longer means it is
// still in use, and replacing it then is not wanted.
constexpr int programEndTimeoutMs = 60000;
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runUpdate(QCoreApplication::arguments().mid(1), programEndTimeoutMs);
}
