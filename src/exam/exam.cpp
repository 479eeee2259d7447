// SPDX-License-Identifier: GPL-3.0-or-later
#include "exam.h"

#include "questionpage.h"
#include "random.h"
#include "url.h"
#include "wireprotocol.h"

#include <QUrl>

namespace {
// Opening span for the result page; resultPage closes it after the duration line and opens it once
// more before the all-right message.
const QString fontSpan = QStringLiteral("<span style=\"font-family:Tahoma; font-size:12px\">");
}

// Only the question count is checked, so a run needs at least one question; points per answer and
// duration pass whatever their value. An empty Result means the run may start.
Result<void> checkExamStart(const ExamSettings& settings) {
    if (settings.questionCount < 1)
        return fail(
            QStringLiteral("Numarul de intrebari pentru examen trebuie sa fie cel putin 1."));
    return {};
}

// Rounds to whole seconds, then splits them into minutes and seconds. 65499 ms gives 65 s and
// "01m05s". 1500 ms gives 1 s with rest 500; 1 is odd, so it becomes 2 and reads "00m02s". 2500 ms
// stays at 2 s because 2 is even.
QString ElapsedText(qint64 elapsedMs) {
    qint64 seconds = elapsedMs / 1000;
    const qint64 rest = elapsedMs % 1000;
    // An exact half goes to the even neighbour; any rest above 500 always rounds up.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1))
        ++seconds;
    // Minutes are not wrapped at 60 and are padded to at least two digits, so 6000000 ms reads
    // "100m00s".
    return QStringLiteral("%1m%2s")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// For question 3 after 65499 ms, the caption ends in "Durata: 01m05s"; the run of spaces is part
// of the caption text itself.
QString examCaption(int questionNumber, qint64 elapsedMs) {
    return QStringLiteral("Intrebarea numarul %1                Durata: %2")
        .arg(questionNumber)
        .arg(ElapsedText(elapsedMs));
}

// The base address and the fixed field names go through EncodeUrl. The identifier is
// percent-encoded on its own, so a "&" or "=" in it stays inside its value. The score is a plain
// number, and the duration text from ElapsedText holds only digits, "m" and "s", so both are
// appended as they are.
QString resultAddress(const QString& archiveUrl, const QString& onlineId, qint64 score,
                      const QString& durationText) {
    // The identifier comes from a download address; the other values are ours.
    return EncodeUrl(archiveUrl + u'&' + wire::publishField + u'=' + wire::publishFlag + u'&' +
                     wire::setIdField + u'=') +
           QString::fromLatin1(QUrl::toPercentEncoding(onlineId)) + u'&' + wire::scoreField + u'=' +
           QString::number(score) + u'&' + wire::durationField + u'=' + durationText;
}

// The run works on its own set, so drawn indexes keep matching the questions it scores and
// renders.
ExamRun::ExamRun(const rec_grila& set, const ExamSettings& settings, RandomGenerator& random)
    : m_set(CopySet(set)), m_settings(settings), m_random(random) {
    const int available = m_set.question_count;
    // The count is clamped to the set: 20 asked of a 12-question set asks 12, and a count below 0
    // asks none.
    m_asked = qBound(0, settings.questionCount, available);
    // One flag per question index; drawNext reads it to refuse repeats.
    m_isDrawn.fill(false, available);
    m_drawn.reserve(m_asked);
    // A run of zero questions draws nothing, and current() then stays -1.
    if (m_asked > 0)
        drawNext();
}

// The loop ends because drawNext runs only while fewer than m_asked questions are drawn, and
// m_asked is at most the set's size, so an undrawn question always remains.
void ExamRun::drawNext() {
    // A fresh seed before every attempt, until the draw hits a new question.
    int q = 0;
    do {
        m_random.reseed();
        q = m_random.draw(m_set.question_count);
    } while (m_isDrawn.at(q));
    // The question is marked and then appended last, which makes it current().
    m_isDrawn[q] = true;
    m_drawn << q;
}

// In the place where the summary passes the chosen answer, -1 is given, because the question on
// screen is not answered yet.
QString ExamRun::questionPage(const QString& answerToken) const {
    return renderQuestionPage(m_set, QuestionPageKind::qpExamChoice, current(), -1, {},
                              answerToken);
}

// The guard refuses a second answer to the same question, since the chosen count has then caught
// up with the drawn count, and refuses any answer after FinishExam. The right answer is stored
// beside the choice, so rightCount and entries compare them by draw position.
bool ExamRun::AnswerExamQuestion(int a) {
    if (m_finished || m_chosen.size() >= m_drawn.size())
        return false;
    const int right = m_set.questions.at(current()).correct;
    m_rightAnswer << right;
    m_chosen << a;
    // The choice is compared with the question's correct index only, so an out-of-range answer
    // just scores nothing.
    if (a == right)
        m_score += m_settings.pointsPerAnswer;
    // The last answer is recorded and scored before the false return. With 3 asked, the third
    // answer leaves drawnCount at 3 and ends the questions.
    if (drawnCount() >= m_asked)
        return false;
    drawNext();
    return true;
}

// Only answered positions are counted, so a question drawn but cut off by the time limit is never
// right.
int ExamRun::rightCount() const {
    int right = 0;
    for (qsizetype i = 0; i < m_chosen.size(); ++i)
        right += m_chosen.at(i) == m_rightAnswer.at(i) ? 1 : 0;
    return right;
}

qint64 ExamRun::timeLimitMs() const {
    // The cast comes before the multiplication, so large minute counts do not overflow int. For
    // example, 20 minutes gives 1200000 ms, and 0 or less means no limit.
    return m_settings.durationMinutes > 0 ? qint64(m_settings.durationMinutes) * 60000 : 0;
}

bool ExamRun::timeIsUp(qint64 elapsedMs) const {
    // Reaching the limit exactly already counts as up, while an unlimited run never times out.
    return timeLimitMs() > 0 && elapsedMs >= timeLimitMs();
}

void ExamRun::FinishExam(qint64 elapsedMs, bool timeUp) {
    m_finished = true;
    m_timeUp = timeUp;
    // The text is made once here and then serves both the result page and the published address.
    m_durationText = ElapsedText(elapsedMs);
}

// Gathers summary pages of answered questions whose correctness equals `right`, in draw order;
// unanswered draws appear in neither list.
QString ExamRun::entries(bool right) const {
    QString html;
    for (qsizetype i = 0; i < m_chosen.size(); ++i) {
        if ((m_chosen.at(i) == m_rightAnswer.at(i)) == right)
            html += renderQuestionPage(m_set, QuestionPageKind::qpSummary, m_drawn.at(i),
                                       m_chosen.at(i));
    }
    return html;
}

QString ExamRun::resultPage() const {
    QString html = fontSpan;
    if (m_timeUp)
        html += QStringLiteral("Timpul alocat examenului s-a terminat.<br><br>");
    // The maximum uses the asked count, so unanswered questions still count toward it.
    html += QStringLiteral("<b>Rezultat:</b> %1 puncte din %2<br><br>")
                .arg(m_score)
                .arg(maximumScore()) +
            QStringLiteral("<b>Durata:</b> ") + m_durationText +
            QStringLiteral("<br><br><br></span>");
    // Praise needs every asked question answered and none wrong; a timed-out run with only right
    // answers still gets the two lists.
    const bool allRight = m_chosen.size() == m_asked && entries(false).isEmpty();
    if (allRight)
        return html + fontSpan +
               QStringLiteral("<b>Bravo, ai raspuns corect la toate intrebarile !<b></span>");
    // Wrong answers are listed first, then right ones.
    return html +
           QStringLiteral("<hr><span style=\"color:red\">RASPUNSURI GRESITE:</span><br><br>") +
           entries(false) +
           QStringLiteral("<hr><span style=\"color:green\">RASPUNSURI CORECTE:</span><br><br>") +
           entries(true);
}
