// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlview.h"
#include "learningwindow.h"
#include "pagebody.h"
#include "recordingservices.h"
#include "settings.h"
#include "smallsets.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Number of questions in the default fixture. The progress bar's maximum and the "12 intrebari"
// counter text below both come from it.
constexpr int questionCount = 12;

// Every window test opens on this set. The expected texts assume question N reads "N. Cat face N
// plus unu?", so slot 0 is question 1's correct answer.
rec_grila fixture(int count = questionCount) {
    return arithmeticSet(count);
}

// Reads the state panel's colour from the Window role of its palette. The checks against green,
// olive and maroon only hold while the panel paints through that role.
QColor panelColour(const TfrmInvatare& window) {
    return window.panColor->palette().color(QPalette::Window);
}

// Counts anchors by running script in the page. An open question shows one link per answer, and a
// revealed page shows none.
int answerLinks(HtmlView& view) {
    return runScript(view, QStringLiteral("document.querySelectorAll('a').length")).toInt();
}

/// Clicks the answer in slot `slot` of the question page, as the user would.
void clickAnswer(HtmlView& view, int slot) {
    // The selector picks the anchor whose data-answer ends in "qvx" plus the slot. A failed
    // QVERIFY here only leaves this helper, and the calling test is still marked failed.
    QVERIFY(clickElement(
        view, QStringLiteral("document.querySelector('a[data-answer$=\"qvx%1\"]')").arg(slot)));
}

// The three counters in the order the expected lists are written: first, second, then third label.
QStringList counters(const TfrmInvatare& window) {
    return {window.txtRaspunsuriCorecte->text(), window.txtRaspunsuriIntermediare->text(),
            window.txtRaspunsuriGresite->text()};
}

/// One of the window's buttons.
using Button = QPushButton* TfrmInvatare::*;

// Maroon is the panel at start. Green follows a correct answer or F1, and olive follows a wrong
// answer or F2.
const QColor green(0, 128, 0);
const QColor olive(128, 128, 0);
const QColor maroon(128, 0, 0);

} // namespace

// Lets QTest data columns carry the pointer-to-member type.
Q_DECLARE_METATYPE(Button)

class TestLearningWindow : public QObject {
    Q_OBJECT

    RecordingServices m_services;
    // Default settings, shared by every window these tests build.
    const rec_setari m_settings{};

    /// The window on the fixture, shown and active, its first page loaded.
    std::unique_ptr<TfrmInvatare> open() {
        // The window is given the services, the settings and a fresh copy of the fixture.
        auto window = std::make_unique<TfrmInvatare>(m_services, m_settings, fixture());
        window->show();
        window->activateWindow();
        // Returns null if the window never becomes active or question 1 never appears. Each
        // caller's QVERIFY(window) then fails before anything is dereferenced.
        if (!QTest::qWaitForWindowActive(window.get()) ||
            !waitForText(*window->browserQuestion, QStringLiteral("1. Cat face 1 plus unu?")))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void opensOnTheFirstQuestion() {
        const auto window = open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Invata"));
        QCOMPARE(window->size(), QSize(842, 642));
        QCOMPARE(window->pagina->currentWidget(), window->tabIntrebari);
        QCOMPARE(window->pagina->count(), 4);
        const QStringList tabs{"Intrebari/Navigare", "Cautari", "Raport", "Date statistice"};
        for (int tab = 0; tab < tabs.size(); ++tab)
            QCOMPARE(window->pagina->tabText(tab), tabs.at(tab));

        // One link for each answer of question 1, none of them answered yet.
        QCOMPARE(answerLinks(*window->browserQuestion), 3);
        // A fresh set starts every question in the third state. That gives a maroon panel, but2
        // checked and all 12 questions under the third counter.
        QCOMPARE(panelColour(*window), maroon);
        QVERIFY(window->but2->isChecked() && !window->but0->isChecked() &&
                !window->but1->isChecked());
        QCOMPARE(counters(*window), (QStringList{"0 intrebari", "0 intrebari", "12 intrebari"}));
        // The bar counts from 1, so on the first question its value is 1, not 0.
        QCOMPARE(window->progresBar->minimum(), 1);
        QCOMPARE(window->progresBar->maximum(), questionCount);
        QCOMPARE(window->progresBar->value(), 1);
        // The answer-policy combo starts on its second entry, out of four.
        QCOMPARE(window->lstTipRaspuns->currentIndex(), 1);
        QCOMPARE(window->lstTipRaspuns->count(), 4);
        QCOMPARE(window->lstTipRaspuns->itemText(2),
                 QStringLiteral("Doar pentru intrebarile asimilate"));
        QCOMPARE(window->txtRaspunsuriIntermediare->palette().color(QPalette::WindowText), olive);
        QVERIFY(window->txtRaspunsuriGresite->font().bold() &&
                window->txtRaspunsuriGresite->font().underline());

        // Search and report tabs wait for their first use.
        QVERIFY(!window->browserCautare->isVisibleTo(window.get()));
        QVERIFY(!window->lblCautareNumar->isVisibleTo(window.get()));
        QVERIFY(!window->butRaportGoleste->isEnabled());
        // All eight check boxes of the search tab start ticked. The loop names any unticked box on
        // failure.
        for (QCheckBox* box : window->tabCautare->findChildren<QCheckBox*>())
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(window->tabCautare->findChildren<QCheckBox*>().size(), 8);
        QVERIFY(!window->browserRaport->isVisibleTo(window.get()));
        QVERIFY(!window->lblRaportTitlu->isVisibleTo(window.get()));
        // The statistics view is filled even though its tab is not current.
        QVERIFY(waitForText(*window->browserStatistica, QStringLiteral("Au fost identificate:")));
    }

    // Records loads in order. The question page must finish before statistics starts, and the
    // search and report views must not start at all while their tabs are unused.
    void hiddenTabsWaitForTheFirstQuestion() {
        const auto window = std::make_unique<TfrmInvatare>(m_services, m_settings, fixture());
        QStringList events;
        // Using the window as context ties each connection's lifetime to the window.
        connect(window->browserQuestion, &QWebEngineView::loadFinished, window.get(),
                [&events] { events << QStringLiteral("question loaded"); });
        for (HtmlView* view :
             {window->browserStatistica, window->browserCautare, window->browserRaport}) {
            connect(view, &QWebEngineView::loadStarted, window.get(),
                    [&events, view] { events << view->objectName(); });
        }
        window->show();
        QVERIFY(waitForText(*window->browserStatistica, QStringLiteral("Au fost identificate:")));
        QCOMPARE(events, (QStringList{"question loaded", "browserStatistica"}));
    }

    // Making the statistics tab current before showing the window must still fill it.
    void statisticsTabShownFirstIsFilled() {
        const auto window = std::make_unique<TfrmInvatare>(m_services, m_settings, fixture());
        window->pagina->setCurrentWidget(window->tabStatistica);
        window->show();
        QVERIFY(waitForText(*window->browserStatistica, QStringLiteral("Au fost identificate:")));
    }

    void nextQuestionRedrawsOnlyTheQuestionView() {
        const auto window = open();
        QVERIFY(window);
        // Waiting for statistics first keeps its own load out of the recorded list.
        QVERIFY(waitForText(*window->browserStatistica, QStringLiteral("Au fost identificate:")));
        QStringList started;
        // Listens to every HtmlView in the window. Only the question view may start a load when
        // moving to the next question.
        for (HtmlView* view : window->findChildren<HtmlView*>()) {
            connect(view, &QWebEngineView::loadStarted, window.get(),
                    [&started, view] { started << view->objectName(); });
        }
        window->butGoNext->click();
        QVERIFY(waitForText(*window->browserQuestion, QStringLiteral("2. Cat face 2 plus unu?")));
        QCOMPARE(started, QStringList{"browserQuestion"});
    }

    // Each row pairs a pointer to one button with its caption and tooltip. An empty hint means the
    // button has no tooltip.
    void controlsCarryTheirCaptionsAndHints_data() {
        QTest::addColumn<Button>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("first") << &TfrmInvatare::butGoFirst << "|<<"
                               << "Prima intrebare";
        QTest::newRow("back 10") << &TfrmInvatare::butGoPreviousFast << "<<"
                                 << "Inapoi cu 10 intrebari";
        QTest::newRow("previous") << &TfrmInvatare::butGoPrevious << "<"
                                  << "Intrebarea precedenta";
        QTest::newRow("next") << &TfrmInvatare::butGoNext << ">"
                              << "Intrebarea urmatoare";
        QTest::newRow("forward 10") << &TfrmInvatare::butGoNextFast << ">>"
                                    << "Inainte cu 10 intrebari";
        QTest::newRow("last") << &TfrmInvatare::butGoLast << ">>|"
                              << "Ultima intrebare";
        QTest::newRow("state 0") << &TfrmInvatare::but0 << "ASIMILATA"
                                 << "";
        QTest::newRow("state 1") << &TfrmInvatare::but1 << "DE REVIZUIT"
                                 << "";
        QTest::newRow("state 2") << &TfrmInvatare::but2 << "NEASIMILATA"
                                 << "";
        QTest::newRow("search") << &TfrmInvatare::butCauta << "Cauta"
                                << "";
        QTest::newRow("clear") << &TfrmInvatare::butRaportGoleste << "Goleste"
                               << "";
    }

    void controlsCarryTheirCaptionsAndHints() {
        QFETCH(Button, button);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        TfrmInvatare window(m_services, m_settings, fixture());
        // Applies the member pointer to a window that is never shown. Construction alone must set
        // the captions and hints.
        const QPushButton* found = window.*button;
        QVERIFY(found);
        QCOMPARE(found->text(), caption);
        QCOMPARE(found->toolTip(), hint);
    }

    void popupHoldsTheShortcuts() {
        TfrmInvatare window(m_services, m_settings, fixture());
        QStringList items;
        // Each action is rendered as "text|shortcut". The separator shows up as a bare "|", and
        // texts are compared exactly as the popup holds them.
        for (const QAction* action : window.popup->actions())
            items << action->text() + u'|' + action->shortcut().toString();
        QCOMPARE(items, (QStringList{"Asimilata|F1", "De Rezivuit|F2", "Inca Neasimilata|F3", "|",
                                     "Mergi la prima|Ctrl+Left", "Mergi inapoi 10|Alt+Left",
                                     "Mergi la precedenta|Left", "Mergi la urmatoarea|Right",
                                     "Mergi inainte 10|Alt+Right", "Mergi la ultima|Ctrl+Right"}));
    }

    // Slot 0 is question 1's correct answer and slot 2 a wrong one. A wrong answer counts under
    // the second counter, not the third.
    void answerClickClassifiesAndRedraws_data() {
        QTest::addColumn<int>("slot"); // question 1's correct answer is slot 0
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("clickedShown");
        // In the correct row, the clicked answer A is shown green with a pink span inside it. In
        // the wrong row, the clicked answer C is shown red.
        QTest::newRow("correct")
            << 0 << green << QStringList{"1 intrebari", "0 intrebari", "11 intrebari"}
            << "<span style=\"color:green\">A) <span style=\"background-color:pink";
        QTest::newRow("wrong") << 2 << olive
                               << QStringList{"0 intrebari", "1 intrebari", "11 intrebari"}
                               << "color:red\">C) nimic</span>";
    }

    void answerClickClassifiesAndRedraws() {
        QFETCH(int, slot);
        QFETCH(QColor, panel);
        QFETCH(QStringList, counts);
        QFETCH(QString, clickedShown);
        const auto window = open();
        QVERIFY(window);
        clickAnswer(*window->browserQuestion, slot);
        // Polls until the session records the slot for question 1, because the click reaches the
        // window only after the page handles it.
        QTRY_COMPARE(window->session().givenAnswers().first(), slot);
        QCOMPARE(panelColour(*window), panel);
        QCOMPARE(counters(*window), counts);
        // A correct answer checks but0 (first state), and a wrong one checks but1 (second state).
        QCOMPARE(window->but0->isChecked(), slot == 0);
        QCOMPARE(window->but1->isChecked(), slot != 0);
        // The page comes back revealed, the exclusive word marked in the answer.
        QVERIFY(waitForText(*window->browserQuestion, clickedShown));
        const QString page = bodyHtml(*window->browserQuestion);
        // No links remain, so the revealed page cannot be answered a second time.
        QCOMPARE(answerLinks(*window->browserQuestion), 0);
        QVERIFY(page.contains(QStringLiteral("background-color:pink")));
        // Answer A is shown green whichever slot was clicked.
        QVERIFY(page.contains(QStringLiteral("<span style=\"color:green\">A) ")));
    }

    // A set's own title is no click: the question shown by ">" stays open.
    void aTitleInTheSetAnswersNothing() {
        rec_grila set = fixture(3);
        // Question 2 (index 1) gets a title element whose text looks like the marker of answer
        // slot 1.
        set.questions[1].text += QStringLiteral("<title>qvx1</title>");
        TfrmInvatare window(m_services, m_settings, set);
        window.show();
        QVERIFY(waitForText(*window.browserQuestion, QStringLiteral("1. Cat face 1 plus unu?")));
        QTest::mouseClick(window.butGoNext, Qt::LeftButton);
        QVERIFY(waitForText(*window.browserQuestion, QStringLiteral("2. Cat face 2 plus unu?")));
        // The spy is created only after question 2 is shown, so it counts answerClicked signals
        // from then on.
        QSignalSpy answers(window.browserQuestion, &HtmlView::answerClicked);
        // Waits until the page title carries the marker text, so any answer the title would give
        // has already had its chance.
        QTRY_COMPARE(window.browserQuestion->title(), QStringLiteral("qvx1"));
        // Answers arrive in order: one the title gave would come before this press.
        clickAnswer(*window.browserQuestion, 2);
        QTRY_COMPARE(window.session().givenAnswers().at(1), 2);
        // Only the real press produced a signal, and the session holds slot 2 rather than 1 for
        // question 2.
        QCOMPARE(answers.count(), 1);
        // With three questions, one wrong answer moves one question from the third counter to the
        // second.
        QCOMPARE(counters(window), (QStringList{"0 intrebari", "1 intrebari", "2 intrebari"}));
    }

    void tabPassesOverTheQuestionView() {
        const auto window = open();
        QVERIFY(window);
        window->lstTipRaspuns->setFocus();
        QTRY_VERIFY(window->lstTipRaspuns->hasFocus());
        QStringList chain;
        // Six Tab presses starting from the policy combo. Each stop is recorded as
        // objectName/className and printed on failure. No stop may be the question view or any
        // widget inside it.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            chain << focused->objectName() + QLatin1Char('/') + focused->metaObject()->className();
            QVERIFY2(focused != window->browserQuestion &&
                         !window->browserQuestion->isAncestorOf(focused),
                     qPrintable(chain.join(QStringLiteral(" -> "))));
        }
    }

    // Each key in turn, in one window; every step lands on its own question.
    void shortcutsActWhileTheQuestionViewHasFocus() {
        // One key press, the 0-based question it must land on, and the panel colour expected
        // there.
        struct Step {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int current;
            QColor panel;
        };
        const int last = questionCount - 1;
        // Steps run in sequence from index 0. Alt+Right goes to 10, Right to 11, Ctrl+Left to 0,
        // Ctrl+Right to 11, Alt+Left to 1 and Left to 0. F1 then sets question 1 to the first
        // state (green) and F2 to the second (olive).
        const Step steps[] = {
            {"Alt+Right", Qt::Key_Right, Qt::AltModifier, 10, maroon},
            {"Right", Qt::Key_Right, Qt::NoModifier, 11, maroon},
            {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, 0, maroon},
            {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, last, maroon},
            {"Alt+Left", Qt::Key_Left, Qt::AltModifier, last - 10, maroon},
            {"Left", Qt::Key_Left, Qt::NoModifier, last - 11, maroon},
            {"F1", Qt::Key_F1, Qt::NoModifier, 0, green},
            {"F2", Qt::Key_F2, Qt::NoModifier, 0, olive},
        };
        const auto window = open();
        QVERIFY(window);
        for (const Step& step : steps) {
            window->browserQuestion->setFocus();
            // The view passes focus to its focus proxy, which may not exist at once, hence the
            // polling.
            QTRY_VERIFY(window->browserQuestion->focusProxy());
            QWidget* focused = window->browserQuestion->focusProxy();
            QTRY_VERIFY(focused->hasFocus());
            // The key goes to the proxy, so each shortcut must work while the page itself holds
            // focus.
            QTest::keyClick(focused, step.key, step.modifiers);
            QTRY_COMPARE(window->session().current(), step.current);
            QTRY_COMPARE(panelColour(*window), step.panel);
            // The page must show the 1-based number of the step's question. The step name is
            // printed on failure.
            QVERIFY2(waitForText(*window->browserQuestion,
                                 QStringLiteral("<b>%1. Cat face").arg(step.current + 1)),
                     step.name);
        }
    }

    void searchShowsHitsAndSelectsTheTrimmedText() {
        const auto window = open();
        QVERIFY(window);
        window->pagina->setCurrentWidget(window->tabCautare);
        // The leading and trailing blanks and the capitals must not stop the search, and the field
        // is trimmed afterwards.
        window->txtCauta->setText(QStringLiteral("  PLUS UNU?  "));
        window->chkRaportCautaIntreg->setChecked(false); // two terms: "plus", "unu?"
        QTest::keyClick(window->txtCauta, Qt::Key_Return);
        // Every question contains both terms, so all 12 are hits. The count label is set by the
        // time the Return press returns.
        QCOMPARE(window->lblCautareNumar->text(), QStringLiteral("Au fost gasite 12 intrebari."));
        QVERIFY(window->browserCautare->isVisible() && window->lblCautareNumar->isVisible());
        QCOMPARE(window->txtCauta->text(), QStringLiteral("PLUS UNU?"));
        // After the search the trimmed text is fully selected and the field keeps focus.
        QCOMPARE(window->txtCauta->selectedText(), QStringLiteral("PLUS UNU?"));
        QVERIFY(window->txtCauta->hasFocus());
        QVERIFY(window->butRaportGoleste->isEnabled());
        QVERIFY(waitForText(*window->browserCautare, QStringLiteral("12. Cat face")));
        // The hit is marked in lower case although it was typed in capitals.
        QVERIFY(bodyHtml(*window->browserCautare).contains(QStringLiteral("<b>plus</b>")));

        // The results can be selected and copied.
        window->browserCautare->setFocus();
        QTRY_VERIFY(window->browserCautare->focusProxy());
        runScript(*window->browserCautare,
                  QStringLiteral("window.getSelection().selectAllChildren(document.body)"));
        // Clearing the clipboard first makes sure the check below sees only this copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(window->browserCautare->focusProxy(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("7. Cat face 7")));

        // Clearing the results sets the label, disables the clear button again and leaves the view
        // visible with an empty body.
        window->butRaportGoleste->click();
        QCOMPARE(window->lblCautareNumar->text(), QStringLiteral("Raportul este gol."));
        QVERIFY(!window->butRaportGoleste->isEnabled());
        QVERIFY(window->browserCautare->isVisible());
        QVERIFY(waitForBody(*window->browserCautare,
                            [](const QString& body) { return body.isEmpty(); }));

        window->txtCauta->setText(QStringLiteral("nicaieri"));
        window->butCauta->click();
        // A search with no hits leaves the clear button disabled.
        QCOMPARE(window->lblCautareNumar->text(), QStringLiteral("Nu s-a gasit nicio intrebare."));
        QVERIFY(!window->butRaportGoleste->isEnabled());
    }

    // A thousand hits: the first render holds fewer entries than hits, and scrolling to the bottom
    // adds more.
    void longHitListGrows() {
        constexpr int count = 1000;
        TfrmInvatare window(m_services, m_settings, fixture(count));
        window.show();
        window.txtCauta->setText(QStringLiteral("plus"));
        window.butCauta->click();
        QCOMPARE(window.lblCautareNumar->text(), QStringLiteral("Au fost gasite 1000 intrebari."));
        const QString entries =
            QStringLiteral("document.body.textContent.split('Cat face').length - 1");
        QVERIFY(waitForText(*window.browserCautare, QStringLiteral(">1. Cat face 1 ")));
        // A growing list: a screenful first, more once scrolled. Growing to the
        // whole list is the view's own (test_htmlview), the entries the session's.
        const int first = runScript(*window.browserCautare, entries).toInt();
        QVERIFY(first < count);
        runScript(*window.browserCautare,
                  QStringLiteral("window.scrollTo(0, document.body.scrollHeight)"));
        // The extra entries arrive after the scroll, hence the polling.
        QTRY_VERIFY(runScript(*window.browserCautare, entries).toInt() > first);
    }

    void countersOpenTheirReports() {
        const auto window = open();
        QVERIFY(window);
        // Clicking but1 puts question 1 in the second state, which the session reports as 1.
        window->but1->click();
        QCOMPARE(window->session().questionStates().first(), 1);
        // Clicking the second counter label opens the report tab on second-state questions. Only
        // question 1 is listed.
        QTest::mouseClick(window->txtRaspunsuriIntermediare, Qt::LeftButton);
        QCOMPARE(window->pagina->currentWidget(), window->tabRaport);
        QCOMPARE(window->lblRaportTitlu->text(), QStringLiteral("Lista intrebarilor de revizuit:"));
        QCOMPARE(window->lblRaportNumar->text(), QStringLiteral("Total: 1 intrebari de revizuit."));
        QVERIFY(waitForText(*window->browserRaport, QStringLiteral("1. Cat face 1 plus unu?")));
        QVERIFY(!bodyHtml(*window->browserRaport).contains(QStringLiteral("2. Cat face")));

        // The report's own labels switch the listed state. No question is in the first state, and
        // the other 11 are in the third.
        QTest::mouseClick(window->lblRaportAsimilate, Qt::LeftButton);
        QCOMPARE(window->lblRaportTitlu->text(), QStringLiteral("Lista intrebarilor asimilate:"));
        QCOMPARE(window->lblRaportNumar->text(), QStringLiteral("Nicio intrebare."));
        QTest::mouseClick(window->lblRaportNeasimilate, Qt::LeftButton);
        QCOMPARE(window->lblRaportNumar->text(),
                 QStringLiteral("Total: 11 intrebari neasimilate."));
    }

    void policyChangeRedrawsTheQuestion() {
        const auto window = open();
        QVERIFY(window);
        // The fourth policy redraws the open question in grey with no answer links.
        window->lstTipRaspuns->setCurrentIndex(3);
        QVERIFY(waitForText(*window->browserQuestion, QStringLiteral("color:gray")));
        QCOMPARE(answerLinks(*window->browserQuestion), 0);
    }

    void escapeKeepsTheWindowOpen() {
        const auto window = open();
        QVERIFY(window);
        // Escape must not close the window. A Right press afterwards still moves to index 1.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QTRY_COMPARE(window->session().current(), 1);
        QVERIFY(window->isVisible());
    }
};

// The static object hands a factory for this test class to RegisterTest during static
// initialisation.
static RegisterTest registerLearningWindow([] { return new TestLearningWindow; });

#include "test_learningwindow.moc"
