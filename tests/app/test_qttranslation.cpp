// SPDX-License-Identifier: GPL-3.0-or-later
#include "qttranslation.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <memory>

class TestQtTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(installQtTranslation()); }

    void messageBoxButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QMessageBox::Yes) << "&Da";
        QTest::newRow("no") << int(QMessageBox::No) << "&Nu";
        QTest::newRow("ok") << int(QMessageBox::Ok) << "OK";
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "Renunta";
        QTest::newRow("close") << int(QMessageBox::Close) << "Inchide";
    }
    void messageBoxButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quizora"), QStringLiteral("?"),
                        QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }

    void fileDialog_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << "&Deschide";
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << "&Salveaza";
    }
    void fileDialog() {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        const auto label = [&](const char* name) {
            const auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
            return found ? found->text() : QString();
        };
        QCOMPARE(label("lookInLabel"), QStringLiteral("Cauta in:"));
        QCOMPARE(label("fileNameLabel"), QStringLiteral("&Nume fisier:"));
        QCOMPARE(label("fileTypeLabel"), QStringLiteral("Fisiere de tipul:"));
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        const QList<QAbstractButton*> all = buttons->buttons();
        QStringList texts;
        for (const QAbstractButton* button : all)
            texts << button->text();
        texts.sort();
        QCOMPARE(texts, (QStringList{accept, QStringLiteral("Renunta")}));
        const auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nume"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tip"));
    }

    void editMenu() {
        QLineEdit edit(QStringLiteral("text"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(texts, (QStringList{"&Anuleaza", "&Refa", "&Taie", "&Copiaza", "&Lipeste",
                                     "Sterge", "Selecteaza tot"}));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "test_qttranslation.moc"
