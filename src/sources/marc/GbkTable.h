#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// GBK through lookup tables built once from Qt's own GBK converter, for the
// MARC reader that converts field by field: opening the converter costs more
// than most fields. Every byte pair or character the tables do not hold
// (invalid or unmappable input) sends the whole text to the converter, so the
// results are always the converter's own.
namespace sources::GbkTable {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);
// The length of encode(text), without building it.
qsizetype encodedLength(QStringView text);
// Where each byte of encode(text) comes from: the index of the character it
// begins, -1 for the second byte of a pair, and text.size() one past the last
// byte. False when a character is outside the tables (starts is then of no use).
bool byteStarts(QStringView text, std::vector<int> &starts);

} // namespace sources::GbkTable
