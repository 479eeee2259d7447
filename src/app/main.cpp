// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "historystore.h"
#include "mainwindow.h"
#include "qttranslation.h"
#include "services.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name files and settings are kept under; no display name, which the
    // platform would append to every window's title.
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    // Ties the windows to the installed desktop entry (its icon, its name).
    QApplication::setDesktopFileName(QStringLiteral("ro.corvant.Quizora"));
    installQtTranslation();
    Services services;
    // Learning progress and finished runs; its troubles are told, never fatal.
    HistoryStore history(HistoryStore::defaultPath(), [&services](const QString& text) {
        services.warning(QApplication::activeWindow(), text);
    });
    TfrmMain frmMain(services);
    wireApplication(frmMain, history);
    frmMain.show();
    return app.exec();
}
