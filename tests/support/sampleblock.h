// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

/// One well-formed question of a set file, as the desktop program writes it (CRLF).
inline const QByteArray kBlock = "1. Subiect activ al infractiunii poate fi:\r\n"
                                 "a. orice persoana;\r\n"
                                 "b. doar un functionar public;\r\n"
                                 "c. numai un militar.\r\n"
                                 "\r\n"
                                 "ANS: A\r\n"
                                 "\r\n";

/// Question `number` of the standard format with three answers and the key
/// given; `answerB` replaces the second answer's line.
inline QByteArray questionBlock(int number, const QByteArray& key,
                                const QByteArray& answerB = "b. doi") {
    return QByteArray::number(number) + ". Intrebarea " + QByteArray::number(number) +
           "?\r\na. unu\r\n" + answerB + "\r\nc. trei\r\n\r\nANS: " + key + "\r\n\r\n";
}

/// Three good questions whose keys are written three ways.
inline QByteArray threeQuestions() {
    return questionBlock(1, "A") + questionBlock(2, "b") + questionBlock(3, "3");
}
