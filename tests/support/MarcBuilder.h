#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds ISO 2709 records for tests and benchmarks.
namespace testsupport {

struct MarcField
{
    QString tag;
    QString data; // without the field terminator
};

// A data field: two indicators, then the subfields as "a..." chunks, each
// written behind a 0x1F delimiter.
QString dataField(const QString &indicators, const QList<QPair<QChar, QString>> &subfields);

enum class MarcCount { GbkBytes, Characters };

// Leader, directory and data area with every field and record terminator; the
// record length, the base address and the directory lengths and starts count
// GBK bytes or characters.
QString buildMarc(const QList<MarcField> &fields, MarcCount count);
// The same record in the byte-counting form, as GBK bytes (what a file holds).
QByteArray buildMarcGbk(const QList<MarcField> &fields);

// The bytes of tests/fixtures/marc/<name>; empty when it cannot be read.
QByteArray marcFixture(const QString &name);

} // namespace testsupport
