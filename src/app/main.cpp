// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlview.h"
#include "unitMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    HtmlView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quizora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quizora"));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
