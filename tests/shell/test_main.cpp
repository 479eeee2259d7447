// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every test class of this executable in one process: starting WebEngine
// costs seconds, so the view tests share one start.
#include "htmlview.h"
#include "testsupport.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    HtmlView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    int failures = 0;
    for (const TestFactory& make : testClasses()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
