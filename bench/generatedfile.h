// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <iterator>

/// The text of a generated set of `questions` questions in the standard
/// format: four answers, Romanian-looking words (some with diacritics), CR LF
/// line breaks, the words "zugravit xilofon" in every 10,000th question only,
/// and a byte-order mark first when `bom`. The same for the same arguments.
inline QByteArray generatedSetFile(int questions, bool bom = false) {
    static const char* const syllables[] = {"ra", "ta",        "le",        "gi",
                                            "po", "lu",        "me",        "ni",
                                            "co", "de",        "\xc8\x99i", "\xc8\x9b\xc4\x83",
                                            "st", "\xc3\xa2n", "\xc3\xaer", "pe",
                                            "na", "tu",        "ro",        "ma"};
    QRandomGenerator random(20261213);
    QList<QByteArray> words;
    for (int i = 0; i < 20000; ++i) {
        QByteArray word;
        for (int s = random.bounded(1, 5); s > 0; --s)
            word += syllables[random.bounded(int(std::size(syllables)))];
        words.append(word);
    }
    const auto sentence = [&](int length) {
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text += (i == 0 ? "" : " ") + words[random.bounded(int(words.size()))];
        return text;
    };
    QByteArray text = bom ? QByteArray("\xef\xbb\xbf") : QByteArray();
    for (int i = 0; i < questions; ++i) {
        text += QByteArray::number(i + 1) + ". " + sentence(12);
        if (i % 10000 == 0)
            text += " zugravit xilofon";
        text += "?\r\n";
        for (char letter : {'a', 'b', 'c', 'd'})
            text += QByteArray(1, letter) + ". " + sentence(random.bounded(3, 9)) + ";\r\n";
        text += "\r\nANS: " + QByteArray(1, char('A' + random.bounded(4))) + "\r\n\r\n";
    }
    return text;
}
