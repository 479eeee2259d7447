// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Percent-encodes a URL before a GET, part by part. In the path and the
/// document (the text after the last "/") every "*", "#", "%", "<", ">", "+",
/// blank, "[" and "]" and every character outside U+0020..U+007F becomes the
/// "%XX" bytes of its UTF-8 form; in the query (after the first "?") the same
/// characters except "+" are encoded, and every character outside
/// U+0021..U+20AC: "+", "&", "=" and e.g. "ă" stay. The protocol's default
/// port and a "#fragment" of the document are dropped.
/// "http://h/a/Drept+penal.txt?get=1+2" -> "http://h/a/Drept%2Bpenal.txt?get=1+2".
QString EncodeUrl(const QString& url);

/// The value of the query parameter `key` (case-sensitive name): the text
/// between the first and the second "=" of the first "&"-separated item whose
/// name is `key`. Empty when there is no such item, or when it has no "=".
QString QueryParam(const QString& url, const QString& key);

/// The text after the last "/", or the whole text when it has none.
QString UrlLastSegment(const QString& url);
