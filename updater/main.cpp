// SPDX-License-Identifier: GPL-3.0-or-later
// quizora-updater: started by the program with its own path (blanks written
// as "%32") just before the program ends; puts the downloaded version in place.
#include "updaterjob.h"

#include <QCoreApplication>

namespace {
// The program ends right after starting the updater; longer means it is
// still in use, and replacing it then is not wanted.
constexpr int programEndTimeoutMs = 60000;
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runUpdate(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(),
                     programEndTimeoutMs);
}
