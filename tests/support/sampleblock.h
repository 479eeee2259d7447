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
