// SPDX-License-Identifier: GPL-3.0-or-later
#include "listedpage.h"

#include "questionpage.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A reader makes entries until it holds this much, then hands them out.
constexpr qsizetype pieceSize = qsizetype{64} * 1024;

// The most bytes one UTF-16 unit takes (a surrogate pair takes four for two).
constexpr qsizetype maxBytesPerUnit = 3;

// Copies units below 0x80 eight at a time while there are such.
const char16_t* copyAscii(char*& out, const char16_t* at, const char16_t* end) {
    constexpr quint64 nonAscii = 0xff80ff80ff80ff80;
    while (end - at >= 8) {
        quint64 low;
        quint64 high;
        std::memcpy(&low, at, 8);
        std::memcpy(&high, at + 4, 8);
        if ((low | high) & nonAscii)
            break;
        for (int i = 0; i < 4; ++i) {
            out[i] = char(low >> (16 * i));
            out[4 + i] = char(high >> (16 * i));
        }
        out += 8;
        at += 8;
    }
    return at;
}

// Encodes like QString::toUtf8: a surrogate without its partner becomes '?'.
// (QStringEncoder would write U+FFFD there, unlike every other page.)
char* encodeUtf8(char* out, QStringView text) {
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while ((at = copyAscii(out, at, end)) < end) {
        const char16_t c = *at++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at)) {
            const char32_t code = QChar::surrogateToUcs4(c, *at++);
            *out++ = char(0xf0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3f));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
            *out++ = char(0x80 | (code & 0x3f));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

void appendUtf8(QByteArray& out, QStringView text) {
    const qsizetype before = out.size();
    out.resize(before + text.size() * maxBytesPerUnit);
    char* const start = out.data() + before;
    out.resize(before + (encodeUtf8(start, text) - start));
}

/// Hands out the head, then the entries a piece at a time.
class ListedPageReader : public QIODevice {
public:
    ListedPageReader(const rec_grila& set, const QList<int>& questions, const QStringList& words,
                     const QByteArray& head, QObject* parent)
        : QIODevice(parent), m_set(set), m_questions(questions), m_entries(m_set, words),
          m_piece(head) {
        m_piece.reserve(std::max(m_piece.size(), pieceSize + pieceSize / 4));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return pieceLeft() == 0 && m_next == m_questions.size(); }
    qint64 bytesAvailable() const override {
        // Entries not made yet count as one byte: enough to say there is more.
        return pieceLeft() + (m_next < m_questions.size() ? 1 : 0);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 read = 0;
        while (read < maxSize) {
            if (pieceLeft() == 0 && !makePiece())
                break;
            const qint64 count = std::min(maxSize - read, qint64(pieceLeft()));
            std::memcpy(data + read, m_piece.constData() + m_handedOut, size_t(count));
            read += count;
            m_handedOut += count;
        }
        return read == 0 && maxSize > 0 ? -1 : read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qsizetype pieceLeft() const { return m_piece.size() - m_handedOut; }

    bool makePiece() {
        m_piece.resize(0);
        m_handedOut = 0;
        while (m_piece.size() < pieceSize && m_next < m_questions.size())
            appendUtf8(m_piece, m_entries.entry(m_questions.at(m_next++)));
        return !m_piece.isEmpty();
    }

    const rec_grila m_set;
    const QList<int> m_questions;
    ListedEntries m_entries;
    QByteArray m_piece;        ///< the bytes made last, some already handed out
    qsizetype m_handedOut = 0; ///< of the piece
    qsizetype m_next = 0;      ///< the next entry to make
};

} // namespace

ListedPage::ListedPage(const rec_grila& set, QList<int> questions, const QStringList& words)
    : m_set(set), m_questions(std::move(questions)), m_words(words) {}

QString ListedPage::entries(qsizetype first, qsizetype count) const {
    const qsizetype end = std::min(m_questions.size(), first + std::max<qsizetype>(count, 0));
    ListedEntries entries(m_set, m_words);
    QString piece;
    for (qsizetype at = std::max<qsizetype>(first, 0); at < end; ++at)
        piece += entries.entry(m_questions.at(at));
    return piece;
}

QIODevice* ListedPage::open(const QByteArray& head, QObject* parent) const {
    return new ListedPageReader(m_set, m_questions, m_words, head, parent);
}

QByteArray ListedPage::toUtf8() const {
    QByteArray all;
    const std::unique_ptr<QIODevice> reader(open({}));
    char buffer[4096];
    qint64 count;
    while ((count = reader->read(buffer, sizeof buffer)) > 0)
        all.append(buffer, count);
    return all;
}
