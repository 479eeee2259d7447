// SPDX-License-Identifier: GPL-3.0-or-later
#include "selftest.h"

#include "questionpage.h"
#include "random.h"

#include <QLocale>
#include <numeric>

// The order starts as 0..n-1, so the swaps can only rearrange indices: each one appears exactly
// once, and an n of 0 gives an empty order.
QList<int> ShuffleOrder(int n, RandomGenerator& random) {
    random.reseed();
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    for (int j = 0; j < n; ++j)
        order.swapItemsAt(random.draw(n), j);
    return order;
}

QString localeFixed(double value, int decimals) {
    QLocale locale;
    // Grouping is switched off so a value such as 1234.5 comes out without a thousands separator;
    // only the decimal separator follows the default QLocale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

SelfTest::SelfTest(const rec_grila& set, bool shuffled, RandomGenerator& random)
    : m_set(CopySet(set)) {
    const int n = questionCount();
    if (shuffled) {
        m_order = ShuffleOrder(n, random);
    } else {
        m_order.resize(n);
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    // Both lists are indexed by question index, not by position in m_order, so summaryPage lists
    // wrong answers in the set's order.
    m_answeredWrong.fill(false, n);
    m_chosenAnswer.fill(-1, n);
}

QString SelfTest::questionPage(const QString& answerToken) const {
    return renderQuestionPage(m_set, QuestionPageKind::qpTestChoice, currentQuestion(), -1, {},
                              answerToken);
}

QString SelfTest::AnswerQuestion(int a, qint64 responseMs) {
    const int q = currentQuestion();
    // q is -1 once m_position lies outside m_order, for example with a set of no questions;
    // nothing is recorded then.
    if (m_answered || q < 0)
        return {};
    m_answered = true;
    m_chosenAnswer[q] = a;
    const bool right = a == m_set.questions.at(q).correct;
    ++(right ? m_correctCount : m_wrongCount);
    m_answeredWrong[q] = !right;
    // The counter becomes the number answered so far: answering the third question (position 2)
    // sets it to 3.
    m_counter = m_position + 1;
    // A negative time is counted as 0, so it never lowers the total.
    m_totalResponseMs += qMax<qint64>(responseMs, 0);
    return renderQuestionPage(m_set, QuestionPageKind::qpTestReview, q, a);
}

bool SelfTest::next() {
    if (isLast())
        return false;
    ++m_position;
    // m_counter is left as it is, so counterText keeps showing the answered count until this
    // question is answered.
    m_answered = false;
    return true;
}

double SelfTest::grade() const {
    const int answered = answeredCount();
    // answeredCount adds the current question only once it is answered: 3 right of 4 answered
    // gives 7.5.
    return answered == 0 ? 10.0 : 10.0 * m_correctCount / answered;
}

double SelfTest::averageSeconds() const {
    const int answered = answeredCount();
    return answered == 0 ? 0.0 : double(m_totalResponseMs) / 1000.0 / answered;
}

QString SelfTest::counterText() const {
    return QStringLiteral("%1/%2").arg(m_counter).arg(questionCount());
}

QString SelfTest::summaryPage() const {
    QString html = QStringLiteral("<b><i>Testul s-a terminat !</i></b><br><br>") +
                   QStringLiteral("<b>Intrebari corecte: %1/%2</b><br><br><br>")
                       .arg(m_correctCount)
                       .arg(questionCount());
    // Unanswered questions stay false, so a run with no wrong answer gets the congratulation.
    if (!m_answeredWrong.contains(true))
        return html +
               QStringLiteral("Felicitari, esti pregatit pentru acest examen! Bafta!<br><br>");
    html += QStringLiteral("LISTA INTREBARILOR LA CARE AI RASPUNS GRESIT:<br><br>");
    for (int j = 0; j < questionCount(); ++j) {
        if (m_answeredWrong.at(j))
            html += renderQuestionPage(m_set, QuestionPageKind::qpSummary, j, m_chosenAnswer.at(j));
    }
    return html;
}
