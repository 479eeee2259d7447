// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader.h"

#include "text.h"
#include "url.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr QByteArrayView kBom("\xef\xbb\xbf");

bool isBlankLine(QStringView line) {
    for (QChar c : line) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

bool isLineControl(QChar c) {
    return c == u'\t' || c == u'\v' || c == u'\r' || c == u'\n';
}

// A line trimmed and without tabs, vertical tabs, CR and LF. Those are all
// trimmed characters, so none is left at either end to trim again. Copies
// only when there is something inside to drop.
class CleanLine {
public:
    explicit CleanLine(QStringView line) : m_view(trimmedView(line)) {
        if (std::none_of(m_view.begin(), m_view.end(), isLineControl))
            return;
        m_storage.reserve(m_view.size());
        for (QChar c : m_view) {
            if (!isLineControl(c))
                m_storage.append(c);
        }
        m_view = m_storage;
    }
    QStringView view() const { return m_view; }

private:
    QString m_storage;
    QStringView m_view;
};

// Round half to even, the rounding of the progress positions.
int roundedRatio(qint64 numerator, qint64 denominator) {
    const qint64 quotient = numerator / denominator;
    const qint64 twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        return int(quotient + 1);
    return int(quotient);
}

// QString::fromUtf8 drops a leading U+FEFF; here it is a character like any other.
QString decodeKeepingBom(QByteArrayView bytes) {
    if (!bytes.startsWith(kBom))
        return QString::fromUtf8(bytes);
    return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(kBom.size()));
}

// A file decoded at once, with its lines as views into the text. Every CR
// goes: the one before LF belongs to the break, any other is dropped. LF is
// a plain byte the decoder never takes into a sequence, so decoding the whole
// text equals decoding each line on its own.
struct DecodedFile {
    QString text;
    QList<QStringView> lines;
};

// Whether every CR stands right before an LF, as in files written on Windows.
bool crOnlyBeforeLf(QByteArrayView bytes) {
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', cr + 1)) {
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n')
            return false;
    }
    return true;
}

DecodedFile decodeFile(QByteArrayView bytes) {
    if (const qsizetype end = bytes.indexOf(kCtrlZ); end >= 0)
        bytes = bytes.first(end);
    // Bytes after the last LF are a line even when they are only CRs.
    const bool unterminatedLast = !bytes.isEmpty() && !bytes.endsWith('\n');
    // With CRs only before LFs (the usual case) each line just loses its last
    // CR after decoding; any other CR may sit inside a UTF-8 sequence, so all
    // of them go before decoding.
    const bool crLf = crOnlyBeforeLf(bytes);
    DecodedFile decoded;
    if (crLf) {
        decoded.text = decodeKeepingBom(bytes);
    } else {
        QByteArray kept(bytes.size(), Qt::Uninitialized);
        const auto keptEnd = std::remove_copy(bytes.begin(), bytes.end(), kept.begin(), '\r');
        kept.truncate(keptEnd - kept.begin());
        decoded.text = decodeKeepingBom(kept);
    }
    const QStringView text = decoded.text;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0)
            lf = text.size();
        QStringView line = text.sliced(start, lf - start);
        if (crLf && line.endsWith(u'\r'))
            line.chop(1);
        decoded.lines.append(line);
        start = lf + 1;
    }
    if (unterminatedLast && (text.isEmpty() || text.endsWith(u'\n')))
        decoded.lines.append(QStringView());
    return decoded;
}

QList<QStringView> viewsOf(const QStringList& lines) {
    return QList<QStringView>(lines.begin(), lines.end());
}

int countVariants(const QList<QStringView>& lines) {
    const auto firstBlank = std::find_if(lines.begin(), lines.end(), isBlankLine);
    return int(firstBlank - lines.begin()) - 1;
}

QString questionText(int number, QStringView line) {
    const CleanLine cleaned(line);
    const QStringView view = cleaned.view();
    // Everything up to the first "." or ")" is the number the file gave.
    const auto labelEnd =
        std::find_if(view.begin(), view.end(), [](QChar c) { return c == u'.' || c == u')'; });
    const QStringView rest =
        trimmedView(labelEnd == view.end() ? view : view.sliced(labelEnd - view.begin() + 1));
    QString text = QString::number(number);
    text.reserve(text.size() + 2 + rest.size());
    text.append(u". ");
    text.append(rest);
    return text;
}

// The answer with its letter label and folded letters, or an empty text for
// a blank line.
QString answerText(int index, QStringView line) {
    const CleanLine cleaned(line);
    QStringView text = cleaned.view();
    if (text.isEmpty())
        return {};
    if (text.size() >= 2 && (text[1] == u'.' || text[1] == u')'))
        text = trimmedView(text.sliced(2));
    QString answer(text.size() + 3, Qt::Uninitialized);
    QChar* out = answer.data();
    *out++ = QChar(char16_t(u'A' + index));
    *out++ = u')';
    *out++ = u' ';
    for (QChar c : text)
        *out++ = foldDiacritic(c);
    return answer;
}

// The index the key line names, or nothing for a blank key.
std::optional<int> keyIndex(QStringView line) {
    QString key = CleanLine(line).view().toString();
    key.remove(QStringLiteral("ANS:"), Qt::CaseSensitive);
    const QStringView trimmed = trimmedView(key);
    if (trimmed.isEmpty())
        return std::nullopt;
    const char16_t c = trimmed[0].unicode();
    if (c >= u'a')
        return c - u'a';
    if (c >= u'A')
        return c - u'A';
    return int(c) - int(u'1');
}

// Reports steps and remembers the last one, which a failure leaves on screen.
class Progress {
public:
    Progress(LoadOutcome& outcome, const ProgressFn& fn) : m_outcome(outcome), m_fn(fn) {}

    void operator()(int position, LoadStep::Kind kind, int question = 0, int answer = 0) {
        m_outcome.lastStep = LoadStep{position, kind, question, answer};
        if (m_fn)
            m_fn(m_outcome.lastStep);
    }

private:
    LoadOutcome& m_outcome;
    const ProgressFn& m_fn;
};

LoadOutcome failedAt(LoadOutcome outcome, int question) {
    outcome.ok = false;
    outcome.failedQuestion = question;
    return outcome;
}

LoadOutcome parseLines(rec_grila set, const QList<QStringView>& lines,
                       const ProgressFn& ShowProgress) {
    LoadOutcome outcome;
    Progress step(outcome, ShowProgress);

    step(8, LoadStep::Kind::QuestionCount);
    const int variants = set.answer_count;
    const qsizetype blockSize = qsizetype(variants) + 4;
    const qsizetype count = lines.size() / blockSize;
    // Only the closing empty line missing: a whole question the load leaves out.
    outcome.lastQuestionDropped =
        variants > 0 && lines.size() % blockSize == blockSize - 1 && !isBlankLine(lines.last());
    if (count == 0) {
        outcome.noQuestions = true;
        return failedAt(std::move(outcome), 1);
    }
    set.question_count = std::int32_t(count);
    set.questions.resize(count);
    // Every question's reserved answers are the same empty list: share it.
    const vector_string reservedAnswers(std::max(variants, 0));

    for (qsizetype i = 0; i < count; ++i) {
        const int number = int(i + 1);
        const int position = 10 + roundedRatio(90 * i, count);
        const qsizetype first = i * blockSize;
        rec_intrebare& q = set.questions[i];

        step(position, LoadStep::Kind::Question, number);
        q.text = questionText(number, lines[first]);
        if (variants < 0)
            return failedAt(std::move(outcome), number);
        q.answers.resize(variants);
        q.reserved_answers = reservedAnswers;

        for (int j = 0; j < variants; ++j) {
            step(position, LoadStep::Kind::Answer, number, j + 1);
            q.answers[j] = answerText(j, lines[first + 1 + j]);
            if (q.answers[j].isEmpty())
                return failedAt(std::move(outcome), number);
        }

        step(position, LoadStep::Kind::Key, number);
        const std::optional<int> key = keyIndex(lines[first + variants + 2]);
        // A key outside the answers would make every later reader of the set
        // index past its answers, so the load stops here like for a blank key.
        if (!key || *key < 0 || *key >= variants)
            return failedAt(std::move(outcome), number);
        q.correct = *key;
    }

    step(100, LoadStep::Kind::Finish);
    FinishSet(set);
    outcome.set = std::move(set);
    outcome.ok = true;
    return outcome;
}

LoadOutcome parseFileBytes(rec_grila set, QByteArrayView bytes, const ProgressFn& ShowProgress) {
    const DecodedFile decoded = decodeFile(bytes);
    set.answer_count = countVariants(decoded.lines);
    return parseLines(std::move(set), decoded.lines, ShowProgress);
}

} // namespace

QString LoadStep::text() const {
    switch (kind) {
    case Kind::Initial:
        return QStringLiteral("Progresul incarcarii setului grila");
    case Kind::Name:
        return QStringLiteral("Se incarca numele grilei...");
    case Kind::Variants:
        return QStringLiteral("Se calculeaza numarul de variante...");
    case Kind::ReadFile:
        return QStringLiteral("Se incarca fisierul...");
    case Kind::Download:
        return QStringLiteral("Se descarca fisierul de pe internet...");
    case Kind::QuestionCount:
        return QStringLiteral("Se calculeaza numarul de intrebari...");
    case Kind::Question:
        return QStringLiteral("Se proceseaza intrebarea numarul %1...").arg(question);
    case Kind::Answer:
        return QStringLiteral("Se proceseaza intrebarea numarul %1, raspunsul numarul %2...")
            .arg(question)
            .arg(answer);
    case Kind::Key:
        return QStringLiteral("Se proceseaza raspunsul intrebarii numarul %1...").arg(question);
    case Kind::Finish:
        return QStringLiteral("Se proceseaza raspunsurile corecte...");
    }
    return {};
}

QString LoadOutcome::errorText() const {
    if (noQuestions)
        return QStringLiteral("Fisierul nu contine nicio intrebare in formatul standard.");
    return QStringLiteral("S-a gasit o eroare la intrebarea numarul %1.").arg(failedQuestion);
}

QStringList fileLines(QByteArrayView bytes) {
    const DecodedFile decoded = decodeFile(bytes);
    QStringList lines;
    lines.reserve(decoded.lines.size());
    for (QStringView line : decoded.lines)
        lines.append(line.toString());
    return lines;
}

QStringList bodyLines(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        const QByteArrayView line = bytes.sliced(start, i - start);
        lines.append(decodeKeepingBom(line));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(decodeKeepingBom(bytes.sliced(start)));
    return lines;
}

int CountVariantsInLines(const QStringList& lines) {
    return countVariants(viewsOf(lines));
}

QString setNameFromPath(const QString& path) {
    const qsizetype folderEnd = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.sliced(folderEnd + 1);
    name.remove(QStringLiteral(".txt"), Qt::CaseSensitive);
    return name;
}

QString setNameFromUrl(const QString& url) {
    const qsizetype query = url.indexOf(u'?');
    QString name = UrlLastSegment(query < 0 ? url : url.first(query));
    name.remove(QStringLiteral(".txt"), Qt::CaseSensitive);
    name.replace(u'+', u' ');
    return name;
}

LoadOutcome LoadFromFile(const QString& path, const ProgressFn& ShowProgress) {
    LoadOutcome outcome;
    Progress step(outcome, ShowProgress);

    rec_grila set;
    set.source = path;
    step(2, LoadStep::Kind::Name);
    set.name = setNameFromPath(path);

    step(4, LoadStep::Kind::Variants);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failedAt(std::move(outcome), 1);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failedAt(std::move(outcome), 1);
    step(6, LoadStep::Kind::ReadFile);
    return parseFileBytes(std::move(set), bytes, ShowProgress);
}

LoadOutcome readSetText(QByteArrayView bytes, const QString& path) {
    rec_grila set;
    set.source = path;
    set.name = setNameFromPath(path);
    return parseFileBytes(std::move(set), bytes, {});
}

LoadOutcome readDownloadedSet(QByteArrayView body, const QString& url,
                              const ProgressFn& ShowProgress) {
    LoadOutcome outcome;
    Progress step(outcome, ShowProgress);
    rec_grila set;
    set.source = url;
    set.name = setNameFromUrl(url);
    set.online_id = QueryParam(url, QStringLiteral("get"));
    const QStringList lines = bodyLines(body);
    step(4, LoadStep::Kind::Variants);
    set.answer_count = CountVariantsInLines(lines);
    return parseLines(std::move(set), viewsOf(lines), ShowProgress);
}
