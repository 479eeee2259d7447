// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// Puts what a row names at `path`: "folder", "file" or nothing.
bool place(const QString& path, const QString& what) {
    // "folder" makes the path together with any missing parents.
    if (what == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (what == QLatin1String("file")) {
        QFile file(path);
        // Opening for writing creates an empty file; it is closed when file goes out of scope.
        return file.open(QIODevice::WriteOnly);
    }
    // "none", or any other word, leaves the path empty and counts as success.
    return true;
}

} // namespace

class TestExportFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chosenFolder_data();
    void chosenFolder();
};

// Each row decides which place has a folder, a file or nothing named grile. A grile folder beside
// the program wins. Otherwise grile in documents is made or reused, and a file of that name blocks
// it. When both places are blocked, documents itself is returned.
void TestExportFolder::chosenFolder_data() {
    QTest::addColumn<QString>("besideProgram");
    QTest::addColumn<QString>("inDocuments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grile beside the program") << "folder"
                                              << "none"
                                              << "program/grile";
    QTest::newRow("none beside the program: made in documents") << "none"
                                                                << "none"
                                                                << "documents/grile";
    QTest::newRow("one in documents already") << "none"
                                              << "folder"
                                              << "documents/grile";
    QTest::newRow("a file named grile beside the program") << "file"
                                                           << "none"
                                                           << "documents/grile";
    QTest::newRow("a file named grile everywhere") << "file"
                                                   << "file"
                                                   << "documents";
}

void TestExportFolder::chosenFolder() {
    QFETCH(QString, besideProgram);
    QFETCH(QString, inDocuments);
    QFETCH(QString, expected);
    // A fresh root per row, so no row sees files left by another.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath("program") && dir.mkpath("documents"));
    QVERIFY(place(dir.filePath("program/grile"), besideProgram));
    QVERIFY(place(dir.filePath("documents/grile"), inDocuments));

    const QString folder = exportFolder(dir.filePath("program"), dir.filePath("documents"));
    // cleanPath makes the returned path comparable with filePath's, for example when it carries a
    // trailing separator.
    QCOMPARE(QDir::cleanPath(folder), dir.filePath(expected));
    // The chosen folder must exist afterwards, including when the call had to make it.
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_GUILESS_MAIN(TestExportFolder)
#include "test_exportfolder.moc"
