#pragma once

#include <QString>

// A hyphenated ISBN-10 (13 characters) becomes the ISBN-13 with its EAN-13
// check digit; a hyphenated ISBN-13 (17 characters) loses its hyphens; any
// other text comes back unchanged.
QString NormalizeIsbn(const QString &isbn);

// Upper-case initials of the level-1 GB2312 characters of a text; other
// double-byte characters add nothing unless their second byte is below
// 0xA0 (copied unchanged), and single-byte characters pass unchanged.
QString PinyinInitials(const QString &text);
