// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader.h"

#include "text.h"
#include "url.h"
#include "wireprotocol.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCtrlZ = 0x1A;
// The questions whose texts a set keeps in one allocation: enough to make the
// allocation's own cost small, few enough that a text kept after its set
// keeps little else alive.
constexpr int kQuestionsPerAllocation = 32;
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
        // One test per character for the usual line, which has none.
        if (std::none_of(m_view.begin(), m_view.end(),
                         [](QChar c) { return c.unicode() < 14 && isLineControl(c); }))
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

// The bytes of a text a piece at a time; rewind() starts it again.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual void rewind() = 0;
    /// The next piece, empty at the end (or when reading failed).
    virtual QByteArrayView next() = 0;
    virtual bool failed() const { return false; }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) {}
    void rewind() override { m_given = false; }
    QByteArrayView next() override {
        if (m_given)
            return {};
        m_given = true;
        return m_bytes;
    }

private:
    QByteArrayView m_bytes;
    bool m_given = false;
};

// A file read a piece at a time, so that the load never holds all of its bytes.
class FileSource : public ByteSource {
public:
    explicit FileSource(QFile& file) : m_file(file), m_buffer(pieceSize, Qt::Uninitialized) {}
    void rewind() override { m_failed = m_failed || !m_file.seek(0); }
    QByteArrayView next() override {
        if (m_failed)
            return {};
        const qint64 read = m_file.read(m_buffer.data(), m_buffer.size());
        if (read < 0)
            m_failed = true;
        return read <= 0 ? QByteArrayView() : QByteArrayView(m_buffer.constData(), read);
    }
    bool failed() const override { return m_failed; }

private:
    static constexpr qsizetype pieceSize = qsizetype{1} << 20;
    QFile& m_file;
    QByteArray m_buffer;
    bool m_failed = false;
};

// The lines of a text, as raw bytes with their CRs: LF ends a line, a
// Ctrl+Z byte ends the text, bytes after the last LF are a last line.
class LineSplitter {
public:
    explicit LineSplitter(ByteSource& source) : m_source(source) {}

    /// The next line, valid until the next call; nothing at the end.
    std::optional<QByteArrayView> next() {
        if (m_carried) {
            m_carry.resize(0);
            m_carried = false;
        }
        while (true) {
            if (m_at < m_piece.size()) {
                const void* found =
                    std::memchr(m_piece.data() + m_at, '\n', size_t(m_piece.size() - m_at));
                if (found) {
                    const qsizetype lf = static_cast<const char*>(found) - m_piece.data();
                    const QByteArrayView line = m_piece.sliced(m_at, lf - m_at);
                    m_at = lf + 1;
                    if (m_carry.isEmpty())
                        return line;
                    m_carry.append(line);
                    m_carried = true;
                    return QByteArrayView(m_carry);
                }
                m_carry.append(m_piece.sliced(m_at));
                m_at = m_piece.size();
            }
            if (!nextPiece()) {
                if (m_carry.isEmpty())
                    return std::nullopt;
                m_carried = true;
                return QByteArrayView(m_carry);
            }
        }
    }

private:
    // False at the end; a piece cut at Ctrl+Z is the last.
    bool nextPiece() {
        if (m_ended)
            return false;
        m_piece = m_source.next();
        m_at = 0;
        if (m_piece.isEmpty()) {
            m_ended = true;
            return false;
        }
        if (const void* end = std::memchr(m_piece.data(), kCtrlZ, size_t(m_piece.size()))) {
            m_piece.truncate(static_cast<const char*>(end) - m_piece.data());
            m_ended = true;
        }
        return true;
    }

    ByteSource& m_source;
    QByteArrayView m_piece;
    qsizetype m_at = 0;
    QByteArray m_carry; ///< a line that spans pieces
    bool m_carried = false;
    bool m_ended = false;
};

// Bytes up to 32 decode to the same codes and all others to codes above 32,
// so a line is blank exactly when its bytes are.
bool isBlankBytes(QByteArrayView line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) <= 32; });
}

// What the parse needs to know before it starts: the number of lines, the
// answers per question (lines before the first blank line, minus one) and
// whether the last line is blank.
struct TextShape {
    qsizetype lines = 0;
    int variants = -1;
    bool lastBlank = true;
};

template <typename Splitter> TextShape measureLines(Splitter& lines) {
    TextShape shape;
    bool blankSeen = false;
    while (const std::optional<QByteArrayView> line = lines.next()) {
        const bool blank = isBlankBytes(*line);
        if (blank && !blankSeen) {
            blankSeen = true;
            shape.variants = int(shape.lines) - 1;
        }
        shape.lastBlank = blank;
        ++shape.lines;
    }
    if (!blankSeen)
        shape.variants = int(shape.lines) - 1;
    return shape;
}

TextShape measure(ByteSource& source) {
    LineSplitter lines(source);
    return measureLines(lines);
}

// The lines of a downloaded body: CR LF, LF or CR ends a line; a break at the
// very end adds no line.
class BodySplitter {
public:
    explicit BodySplitter(QByteArrayView body) : m_body(body) {}

    std::optional<QByteArrayView> next() {
        if (m_at >= m_body.size())
            return std::nullopt;
        const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
        const qsizetype end =
            std::find_if(m_body.begin() + m_at, m_body.end(), isBreak) - m_body.begin();
        const QByteArrayView line = m_body.sliced(m_at, end - m_at);
        m_at = end + 1;
        if (end < m_body.size() && m_body[end] == '\r' && m_at < m_body.size() &&
            m_body[m_at] == '\n')
            ++m_at;
        return line;
    }

private:
    QByteArrayView m_body;
    qsizetype m_at = 0;
};

// A body's lines decoded one at a time, as bodyLines decodes them: a load
// never holds all of them.
class BodyLines {
public:
    explicit BodyLines(QByteArrayView body) : m_lines(body) {}
    QStringView take() {
        const std::optional<QByteArrayView> next = m_lines.next();
        m_text = next ? decodeKeepingBom(*next) : QString();
        return m_text;
    }
    void skip() { m_lines.next(); }

private:
    BodySplitter m_lines;
    QString m_text;
};

// Widens the run of ASCII bytes but CR from `in` into `out`, which has room
// for as many characters as there are bytes left; gives the run's length.
qsizetype widenAscii(const uchar* in, const uchar* end, QChar* out) {
    qsizetype done = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, all written, the ASCII ones counted.
    while (end - in - done >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i zero = _mm_setzero_si128();
        auto* const to = reinterpret_cast<__m128i*>(out + done);
        _mm_storeu_si128(to, _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(bytes, zero));
        const __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
        const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(bytes, cr)));
        if (stops != 0)
            return done + std::countr_zero(stops);
        done += 16;
    }
#endif
    for (; in + done != end && in[done] < 0x80 && in[done] != '\r'; ++done)
        out[done] = QChar(in[done]);
    return done;
}

// Decodes `bytes` into `out` as long as they hold only ASCII but CR and the
// two- and three-byte sequences of the characters from U+0080 to U+FDCF but
// the surrogates, which the general decoder reads the same way;
// nothing, and `out` partly written, at anything else. Almost every line of
// a set is such text, and the general decoder is several times slower on it.
QChar* decodeCommonUtf8(QByteArrayView bytes, QChar* out) {
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = in + bytes.size();
    const auto continues = [&](int ahead) { return (in[ahead] & 0xC0) == 0x80; };
    while (in < end) {
        const uchar lead = *in;
        if (lead < 0x80 && lead != '\r') {
            const qsizetype run = widenAscii(in, end, out);
            in += run;
            out += run;
        } else if (lead >= 0xC2 && lead <= 0xDF && end - in >= 2 && continues(1)) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F)));
            in += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && end - in >= 3 && continues(1) && continues(2)) {
            const char16_t c =
                char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            if (c < 0x800 || (c >= 0xD800 && c < 0xE000) || c >= 0xFDD0)
                return nullptr;
            *out++ = QChar(c);
            in += 3;
        } else {
            return nullptr;
        }
    }
    return out;
}

// The lines of a text decoded one at a time, each into the same storage: a
// line's CRs are dropped before decoding (one may sit inside a UTF-8
// sequence), a byte-order mark at its start stays as U+FEFF.
class DecodedLines {
public:
    explicit DecodedLines(ByteSource& source) : m_lines(source) {}

    /// The next line, valid until the next call; empty after the last.
    QStringView take() {
        const std::optional<QByteArrayView> next = m_lines.next();
        return next ? decode(*next) : QStringView();
    }
    void skip() { m_lines.next(); }

private:
    QStringView decode(QByteArrayView line) {
        if (m_text.size() <= line.size()) // never shrinks: a line is decoded into its start
            m_text.resize(line.size() + 1);
        QChar* const start = m_text.data();
        QChar* out = start;
        // Tested inline: a call for every line to learn that almost none has one.
        if (!line.isEmpty() && line.front() == kBom.front() && line.startsWith(kBom)) {
            *out++ = QChar(0xFEFF);
            line = line.sliced(kBom.size());
        }
        if (line.endsWith('\r')) // the usual CR, the one before LF
            line.chop(1);
        if (QChar* const end = decodeCommonUtf8(line, out))
            return QStringView(start, end - start);
        if (line.contains('\r')) {
            m_withoutCr.resize(line.size());
            const auto end = std::remove_copy(line.begin(), line.end(), m_withoutCr.begin(), '\r');
            m_withoutCr.truncate(end - m_withoutCr.begin());
            line = m_withoutCr;
        }
        out = m_decoder.appendToBuffer(out, line);
        return QStringView(start, out - start);
    }

    LineSplitter m_lines;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QByteArray m_withoutCr;
    QString m_text;
};

// foldDiacritic up to the last letter it changes, looked up rather than
// tested case by case for each character of every answer.
constexpr auto kFolded = [] {
    std::array<char16_t, 0x21C> folded{};
    for (std::size_t c = 0; c < folded.size(); ++c)
        folded[c] = foldDiacritic(QChar(char16_t(c))).unicode();
    return folded;
}();

// The texts of a few questions as they are read, and then as the set keeps
// them: the questions and their answers are slices of one shared string, each
// followed by its own NUL like any QString. One allocation for a group where
// there were five per question saves a large share of a set's memory; a text
// edited later simply detaches.
class QuestionTexts {
public:
    QuestionTexts(int variants, int groupSize)
        : m_perQuestion(1 + std::max(variants, 0)), m_groupSize(groupSize) {}

    /// "N. " and the question without the number the file gave it.
    void addQuestion(int number, QStringView line) {
        const CleanLine cleaned(line);
        const QStringView view = cleaned.view();
        // Everything up to the first "." or ")" is the number the file gave.
        const auto labelEnd =
            std::find_if(view.begin(), view.end(), [](QChar c) { return c == u'.' || c == u')'; });
        const QStringView rest =
            trimmedView(labelEnd == view.end() ? view : view.sliced(labelEnd - view.begin() + 1));
        char digits[16];
        const auto digitsEnd = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        m_chars.append(QLatin1StringView(digits, digitsEnd));
        m_chars.append(u". ");
        m_chars.append(rest);
        close();
    }

    /// The answer with its letter label and folded letters; false, and
    /// nothing added, for a blank line.
    bool addAnswer(int index, QStringView line) {
        // A trimmed line without line controls is already clean (CleanLine),
        // which appendAnswer finds out on the way.
        const QStringView trimmed = trimmedView(line);
        if (trimmed.isEmpty())
            return false;
        if (!appendAnswer(index, trimmed)) {
            const CleanLine cleaned(trimmed);
            appendAnswer(index, cleaned.view());
        }
        close();
        return true;
    }

    /// After each question's texts: every few questions, the ones read so
    /// far get theirs; `last` is the index of the one just read.
    void questionRead(QList<rec_intrebare>& questions, qsizetype last) {
        if (++m_pending == m_groupSize)
            moveInto(questions, last + 1);
    }

    /// The questions before `end` still waiting get their texts and answers.
    void moveInto(QList<rec_intrebare>& questions, qsizetype end) {
        if (m_pending == 0)
            return;
        // The last text's NUL is the one every QString has.
        const QString shared(m_chars.constData(), m_chars.size() - 1);
        qsizetype text = 0;
        for (qsizetype i = end - m_pending; i < end; ++i) {
            rec_intrebare& q = questions[i];
            q.text = slice(shared, text++);
            QStringList answers;
            answers.reserve(m_perQuestion - 1);
            for (int j = 1; j < m_perQuestion; ++j)
                answers.append(slice(shared, text++));
            q.answers = std::move(answers);
        }
        m_chars.resize(0);
        m_ends.resize(0);
        m_pending = 0;
    }

private:
    // "A) " and the answer without its label, letters folded; false, and
    // nothing added, when the answer holds a line control.
    bool appendAnswer(int index, QStringView text) {
        if (text.size() >= 2 && (text[1] == u'.' || text[1] == u')'))
            text = trimmedView(text.sliced(2));
        const qsizetype start = m_chars.size();
        m_chars.resize(start + text.size() + 3);
        QChar* out = m_chars.data() + start;
        *out++ = QChar(char16_t(u'A' + index));
        *out++ = u')';
        *out++ = u' ';
        char16_t lowest = 0xFFFF;
        for (QChar c : text) {
            lowest = std::min(lowest, c.unicode());
            *out++ = c.unicode() < kFolded.size() ? QChar(kFolded[c.unicode()]) : c;
        }
        if (lowest < 14 && std::any_of(text.begin(), text.end(), isLineControl)) {
            m_chars.resize(start);
            return false;
        }
        return true;
    }

    void close() {
        m_ends.append(m_chars.size());
        m_chars.append(QChar(0));
    }
    // Text i of `shared`, sharing its allocation.
    QString slice(const QString& shared, qsizetype i) const {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1] + 1;
        QString::DataPointer part = shared.data_ptr(); // one more reference
        part.ptr += start;
        part.size = m_ends[i] - start;
        return QString(std::move(part));
    }

    const int m_perQuestion; ///< texts per question
    const int m_groupSize;   ///< questions per allocation
    int m_pending = 0;       ///< questions read and not handed out yet
    QString m_chars;         ///< every text, each followed by a NUL
    QList<qsizetype> m_ends; ///< where each text's NUL is
};

// The index the key line names, or nothing for a blank key. Every "ANS:" is
// removed (left to right, as a plain replace would) before the first other
// character counts.
std::optional<int> keyIndex(QStringView line) {
    const CleanLine cleaned(line);
    const QStringView key = cleaned.view();
    static constexpr QStringView prefix = u"ANS:";
    qsizetype at = 0;
    while (at < key.size()) {
        if (key.sliced(at).startsWith(prefix))
            at += prefix.size();
        else if (key[at].unicode() <= 32)
            ++at;
        else
            break;
    }
    if (at == key.size())
        return std::nullopt;
    const char16_t c = key[at].unicode();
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

// Parses the lines of `shape` into `set`, whose answer_count is the shape's.
// `lines` hands them out in order (take or skip each).
template <typename Lines>
LoadOutcome parseLines(rec_grila set, Lines& lines, const TextShape& shape,
                       const ProgressFn& ShowProgress, const QuestionFn& visit = {}) {
    LoadOutcome outcome;
    Progress step(outcome, ShowProgress);

    step(8, LoadStep::Kind::QuestionCount);
    const int variants = set.answer_count;
    const qsizetype blockSize = qsizetype(variants) + 4;
    const qsizetype count = shape.lines / blockSize;
    // Only the closing empty line missing: a whole question the load leaves out.
    outcome.lastQuestionDropped =
        variants > 0 && shape.lines % blockSize == blockSize - 1 && !shape.lastBlank;
    if (count == 0) {
        outcome.noQuestions = true;
        return failedAt(std::move(outcome), 1);
    }
    set.question_count = std::int32_t(count);
    // A visitor takes each question in turn; the set keeps none of them.
    const bool keep = !visit;
    set.questions.reserve(keep ? count : 1); // exactly: a growing list keeps slack
    set.questions.resize(keep ? count : 1);
    // Every question's reserved answers are the same empty list: share it.
    const vector_string reservedAnswers(std::max(variants, 0));
    QuestionTexts texts(variants, keep ? kQuestionsPerAllocation : 1);

    for (qsizetype i = 0; i < count; ++i) {
        const int number = int(i + 1);
        const int position = 10 + roundedRatio(90 * i, count);
        const qsizetype at = keep ? i : 0;
        rec_intrebare& q = set.questions[at];

        step(position, LoadStep::Kind::Question, number);
        texts.addQuestion(number, lines.take());
        if (variants < 0)
            return failedAt(std::move(outcome), number);
        q.reserved_answers = reservedAnswers;

        for (int j = 0; j < variants; ++j) {
            step(position, LoadStep::Kind::Answer, number, j + 1);
            if (!texts.addAnswer(j, lines.take()))
                return failedAt(std::move(outcome), number);
        }
        texts.questionRead(set.questions, at);

        step(position, LoadStep::Kind::Key, number);
        lines.skip();
        const std::optional<int> key = keyIndex(lines.take());
        lines.skip();
        // A key outside the answers would make every later reader of the set
        // index past its answers, so the load stops here like for a blank key.
        if (!key || *key < 0 || *key >= variants)
            return failedAt(std::move(outcome), number);
        q.correct = *key;
        if (!keep)
            visit(q);
    }
    texts.moveInto(set.questions, count);

    step(100, LoadStep::Kind::Finish);
    if (keep)
        FinishSet(set);
    else
        set.questions.clear();
    outcome.set = std::move(set);
    outcome.ok = true;
    return outcome;
}

// Reads the text twice: once for its shape, once to parse it.
LoadOutcome parseText(rec_grila set, ByteSource& source, const ProgressFn& ShowProgress,
                      const std::function<void()>& shapeKnown = {}, const QuestionFn& visit = {}) {
    const TextShape shape = measure(source);
    if (source.failed()) {
        LoadOutcome outcome;
        return failedAt(std::move(outcome), 1);
    }
    if (shapeKnown)
        shapeKnown();
    set.answer_count = shape.variants;
    source.rewind();
    DecodedLines lines(source);
    LoadOutcome outcome = parseLines(std::move(set), lines, shape, ShowProgress, visit);
    // A file that failed or shrank while it was read again loads nothing.
    if (outcome.ok && source.failed()) {
        LoadOutcome failed;
        failed.lastStep = outcome.lastStep;
        return failedAt(std::move(failed), outcome.set.question_count);
    }
    return outcome;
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
    MemorySource source(bytes);
    const qsizetype count = measure(source).lines;
    source.rewind();
    DecodedLines decoded(source);
    QStringList lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines.append(decoded.take().toString());
    return lines;
}

QStringList bodyLines(QByteArrayView bytes) {
    QStringList lines;
    BodySplitter split(bytes);
    while (const std::optional<QByteArrayView> line = split.next())
        lines.append(decodeKeepingBom(*line));
    return lines;
}

int CountVariantsInLines(const QStringList& lines) {
    const auto firstBlank = std::find_if(lines.begin(), lines.end(),
                                         [](const QString& line) { return isBlankLine(line); });
    return int(firstBlank - lines.begin()) - 1;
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

namespace {

LoadOutcome loadFile(const QString& path, const ProgressFn& ShowProgress, const QuestionFn& visit) {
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
    FileSource source(file);
    // Counting the answers reads the file once; the parse reads it again.
    LoadOutcome parsed = parseText(
        std::move(set), source, ShowProgress, [&] { step(6, LoadStep::Kind::ReadFile); }, visit);
    if (parsed.lastStep.kind == LoadStep::Kind::Initial)
        parsed.lastStep = outcome.lastStep;
    return parsed;
}

} // namespace

LoadOutcome LoadFromFile(const QString& path, const ProgressFn& ShowProgress) {
    return loadFile(path, ShowProgress, {});
}

LoadOutcome readFileQuestions(const QString& path, const QuestionFn& visit) {
    return loadFile(path, {}, visit);
}

LoadOutcome readSetText(QByteArrayView bytes, const QString& path) {
    rec_grila set;
    set.source = path;
    set.name = setNameFromPath(path);
    MemorySource source(bytes);
    return parseText(std::move(set), source, {});
}

LoadOutcome readDownloadedSet(QByteArrayView body, const QString& url,
                              const ProgressFn& ShowProgress) {
    LoadOutcome outcome;
    Progress step(outcome, ShowProgress);
    rec_grila set;
    set.source = url;
    set.name = setNameFromUrl(url);
    set.online_id = QueryParam(url, wire::setDownloadIdField);
    step(4, LoadStep::Kind::Variants);
    BodySplitter split(body);
    const TextShape shape = measureLines(split);
    set.answer_count = shape.variants;
    BodyLines lines(body);
    return parseLines(std::move(set), lines, shape, ShowProgress);
}
