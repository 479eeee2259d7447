// SPDX-License-Identifier: GPL-3.0-or-later
#include "qttranslation.h"
#include "services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// What a dialog shows in words: its title, labels, buttons, group boxes, tabs
// and the entries of its drop-down lists, without the shortcut marks.
QStringList shownTexts(const QWidget* dialog) {
    // The title comes first, then each kind of widget in turn; findChildren searches all
    // descendants, so widgets nested in layouts or group boxes are included, hidden ones too.
    QStringList texts{dialog->windowTitle()};
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* box : dialog->findChildren<QGroupBox*>())
        texts << box->title();
    for (const QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    for (const QComboBox* list : dialog->findChildren<QComboBox*>()) {
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
    }
    // Removes every ampersand, so "&Nume fisier:" becomes "Nume fisier:"; texts left empty, such
    // as a label without text, are then dropped.
    texts.replaceInStrings(QStringLiteral("&"), QString());
    texts.removeAll(QString());
    return texts;
}

// Qt's English words that a Romanian dialog must not show.
const QStringList englishWords{
    "Print",    "Printer",  "Name",      "Properties", "Location", "Type",     "Output",
    "File",     "Files",    "Copies",    "Collate",    "Reverse",  "Options",  "Pages",
    "Page",     "Current",  "Selection", "Range",      "Settings", "Mode",     "Grayscale",
    "Double",   "Sided",    "Off",       "Paper",      "Size",     "Width",    "Height",
    "Source",   "Portrait", "Landscape", "Margins",    "Layout",   "Order",    "Sheet",
    "Advanced", "Cancel",   "Save",      "Open",       "Look",     "Directory"};

// Fails with the English words found in `texts`, and unless every one of `romanian` is there.
void checkRomanian(const QStringList& texts, const QStringList& romanian) {
    // Matches runs of ASCII letters only, so "Print range" yields "Print" and "range"; the lookup
    // below is case-sensitive, so "range" does not match "Range".
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    QStringList english;
    for (const QString& text : texts) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString found = it.next().captured();
            // Each English word is listed once, however often it appears.
            if (englishWords.contains(found) && !english.contains(found))
                english << found;
        }
    }
    // QVERIFY2 here returns from this helper only, not from the calling test, which is why
    // printDialog checks currentTestFailed afterwards.
    QVERIFY2(english.isEmpty(),
             qPrintable(english.join(u' ') + QStringLiteral(" in: ") + texts.join(u'|')));
    // Each expected text must equal a whole collected text after the ampersands are removed; a
    // longer text containing it does not count.
    for (const QString& text : romanian)
        QVERIFY2(texts.contains(text),
                 qPrintable(text + QStringLiteral(" missing in: ") + texts.join(u'|')));
}

// Runs `open`, which shows a modal dialog, and hands that dialog to `look`
// while it is shown; then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QDialog*)>& look) {
    // Set only after look has run, so a dialog that never appeared fails the check at the end.
    bool looked = false;
    // The zero-delay timer fires inside the event loop of the modal dialog that open() starts;
    // open() does not return before the dialog closes, so the captured references are still alive
    // when the timer fires.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        look(dialog);
        looked = true;
        // Rejecting ends the dialog's own event loop, which lets open() return.
        dialog->reject();
    });
    open();
    QVERIFY(looked);
}

// Compares the full button text, shortcut marks included; returns nullptr when no button matches,
// which the callers check with QVERIFY.
QPushButton* buttonShowing(const QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The standard output and error of a program of the build run with `arguments`.
QString runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // After 30 seconds without finishing the result is empty, so every expected text then fails to
    // be found.
    if (!process.waitForFinished(30000))
        return {};
    // Output and error are joined, so a text counts wherever the program printed it.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once before every row, so each widget the tests create is built with the Romanian
    // texts.
    void initTestCase() { QVERIFY(installQtTranslation()); }

    void messageBoxButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        // Expected texts keep their shortcut marks as the button stores them; OK has none.
        QTest::newRow("yes") << int(QMessageBox::Yes) << "&Da";
        QTest::newRow("no") << int(QMessageBox::No) << "&Nu";
        QTest::newRow("ok") << int(QMessageBox::Ok) << "OK";
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "Renunta";
        QTest::newRow("close") << int(QMessageBox::Close) << "Inchide";
    }
    void messageBoxButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The box gets only the one standard button under test.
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
        // Forces Qt's widget dialog, whose labels and button box carry the object names looked up
        // below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        // A missing label gives an empty text, so the comparison fails instead of dereferencing
        // null.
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
        // Sorting makes the check independent of the platform's button order; '&' (0x26) sorts
        // before 'R' (0x52), so the accept text comes first.
        texts.sort();
        QCOMPARE(texts, (QStringList{accept, QStringLiteral("Renunta")}));
        const auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        // Column 0 is the name, column 2 the type; column 1 is the size.
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nume"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tip"));
    }

    void editMenu() {
        QLineEdit edit(QStringLiteral("text"));
        // createStandardContextMenu hands ownership of the new menu to the caller, hence the
        // unique_ptr.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            // Action texts may end in a tab and the shortcut, as in "&Copiaza\tCtrl+C"; only the
            // part before the tab is kept.
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        // Separators are skipped, so only the commands are compared, in menu order.
        QCOMPARE(texts, (QStringList{"&Anuleaza", "&Refa", "&Taie", "&Copiaza", "&Lipeste",
                                     "Sterge", "Selecteaza tot"}));
    }

    // The read-only text boxes of the loading and help windows.
    void readOnlyTextMenu() {
        QPlainTextEdit box(QStringLiteral("text"));
        box.setReadOnly(true);
        box.selectAll();
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(texts, (QStringList{"&Copiaza", "Selecteaza tot"}));
    }

    // The dialog of "Tipareste" as the export window opens it, with its options shown.
    void printDialog() {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer);
        // Shown instead of exec'd, so the test goes on while the dialog is open.
        dialog.show();
        QPushButton* options = buttonShowing(&dialog, QStringLiteral("&Optiuni >>"));
        QVERIFY(options);
        options->click();
        // The button's arrows turn from >> to << once the options part is open.
        QCOMPARE(options->text(), QStringLiteral("&Optiuni <<"));
        checkRomanian(shownTexts(&dialog),
                      {"Tiparire", "Imprimanta", "Nume:", "Proprietati", "Tipareste", "Renunta",
                       "Copii", "Copii:", "Asambleaza", "In ordine inversa", "Ce se tipareste",
                       "Toate paginile", "Paginile de la", "pana la", "Tiparire fata-verso"});
        // A failure inside checkRomanian left this test running, so it stops here before opening
        // the properties dialog.
        if (QTest::currentTestFailed())
            return;
        // The printer's properties: its page, paper and margins.
        QPushButton* properties = buttonShowing(&dialog, QStringLiteral("P&roprietati"));
        QVERIFY(properties);
        // The properties button opens a modal dialog; whileModal checks it while it is shown and
        // then closes it.
        whileModal([&] { properties->click(); },
                   [](QDialog* shown) {
                       checkRomanian(shownTexts(shown),
                                     {"Pagina", "Hartie", "Dimensiunea paginii:", "Orientare",
                                      "Portret", "Peisaj", "Margini", "Asezarea in pagina"});
                   });
    }

    void pageSetupDialog() {
        QPrinter printer(QPrinter::HighResolution);
        // exec blocks until the dialog closes, so the inspection runs from whileModal's timer.
        whileModal([&] { QPageSetupDialog(&printer).exec(); },
                   [](QDialog* shown) {
                       checkRomanian(shownTexts(shown), {"Configurare pagina", "Hartie",
                                                         "Latime:", "Inaltime:", "Orientare",
                                                         "Portret intors", "Margini", "Renunta"});
                   });
    }

    // The open and save dialogs as every window asks for them, each with its file type.
    void programFileDialogs_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("accept");
        // Accept texts carry no ampersand because shownTexts drops them.
        QTest::newRow("set") << false << QString(kTextFilesFilter) << "Deschide";
        QTest::newRow("document") << true << QString(kHtmlFilesFilter) << "Salveaza";
        QTest::newRow("pdf") << true << QString(kPdfFilesFilter) << "Salveaza";
        QTest::newRow("history") << true << QString(kCsvFilesFilter) << "Salveaza";
    }
    void programFileDialogs() {
        QFETCH(bool, save);
        QFETCH(QString, filter);
        QFETCH(QString, accept);
        // Each program filter names its files in Romanian, beginning with "Fisiere ".
        QVERIFY(filter.startsWith(QStringLiteral("Fisiere ")));
        const QTemporaryDir folder;
        FileDialogRequest request;
        // A temporary folder serves as the start folder and is removed when the row ends.
        request.folder = folder.path();
        request.fileName = QStringLiteral("Drept penal");
        request.filter = filter;
        // With no parent, saveFile and openFile show a modal dialog here, which whileModal
        // catches.
        Services services;
        whileModal(
            [&] {
                if (save)
                    services.saveFile(nullptr, request);
                else
                    services.openFile(nullptr, request);
            },
            [&](QDialog* shown) {
                const QStringList texts = shownTexts(shown);
                // The filter itself must appear as one collected text, that is, as an entry of the
                // file-type list.
                checkRomanian(texts, {"Cauta in:", "Nume fisier:", "Fisiere de tipul:", accept,
                                      "Renunta", filter});
            });
    }

    // The command-line parser's texts of the server and of quizora-cli.
    void commandLineTexts_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("romanian");
        // QUIZORA_SERVER_BINARY and QUIZORA_CLI_BINARY are string literals the build defines.
        QTest::newRow("server help")
            << QStringLiteral(QUIZORA_SERVER_BINARY) << QStringList{"--help"}
            << QStringList{"Folosire: ",
                           "[optiuni]",
                           "Optiuni:",
                           "Argumente:",
                           "Afiseaza ajutorul despre optiunile",
                           "Afiseaza ajutorul, cu optiunile proprii Qt."};
        QTest::newRow("server unknown option")
            << QStringLiteral(QUIZORA_SERVER_BINARY) << QStringList{"--nimic"}
            << QStringList{"Optiune necunoscuta: 'nimic'."};
        QTest::newRow("cli unknown option")
            << QStringLiteral(QUIZORA_CLI_BINARY) << QStringList{"stats", "--nimic", "a.txt"}
            << QStringList{"Optiune necunoscuta: 'nimic'."};
        QTest::newRow("cli missing value")
            << QStringLiteral(QUIZORA_CLI_BINARY)
            << QStringList{"stats", "a.txt", "--exam-questions"}
            << QStringList{"Lipseste valoarea dupa '--exam-questions'."};
    }
    void commandLineTexts() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, romanian);
        const QString shown = runProgram(program, arguments);
        for (const QString& text : romanian)
            QVERIFY2(shown.contains(text), qPrintable(shown));
        // Any of these English words anywhere in the output fails the row, even inside a longer
        // word.
        for (const char* english :
             {"Usage", "Options", "Arguments", "Displays", "Unknown", "Missing"})
            QVERIFY2(!shown.contains(QLatin1String(english)), qPrintable(shown));
    }
};

QTEST_MAIN(TestQtTranslation)
#include "test_qttranslation.moc"
