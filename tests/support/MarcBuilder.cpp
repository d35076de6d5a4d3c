/*
 * Assembles a record from its fields: each adds a directory entry and its data, and the leader
 * comes last because it holds the sizes of both. MarcCount decides whether lengths and starts
 * count GBK bytes or characters; the text itself is the same either way.
 */
#include "MarcBuilder.h"

#include "core/Gbk.h"

#include <QFile>

namespace testsupport {

namespace {

qsizetype units(const QString &text, MarcCount count)
{
    return count == MarcCount::GbkBytes ? Gbk::byteLength(text) : text.size();
}

QString digits(qsizetype value, int width)
{
    // The width is a minimum: 7 in width 4 gives "0007", but 12345 gives five digits and would
    // shift every entry after it.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString dataField(const QString &indicators, const QList<QPair<QChar, QString>> &subfields)
{
    QString data = indicators;
    for (const auto &[code, text] : subfields)
        data += QChar(0x1F) + QString(code) + text;
    return data;
}

QString buildMarc(const QList<MarcField> &fields, MarcCount count)
{
    QString directory;
    QString data;
    qsizetype start = 0;
    for (const MarcField &f : fields) {
        const QString body = f.data + QChar(0x1E);
        // The length includes the field terminator: "00", 0x1F, "a", "红" and 0x1E make 7 GBK bytes
        // but 6 characters, and the next field starts that much further on.
        const qsizetype length = units(body, count);
        directory += f.tag.left(3) + digits(length, 4) + digits(start, 5);
        data += body;
        start += length;
    }
    directory += QChar(0x1E);
    data += QChar(0x1D);
    // With three-character tags, two fields give 24 + 2 * 12 + 1 = 49, written "00049".
    const qsizetype base = 24 + directory.size();
    const qsizetype total = base + units(data, count);
    const QString leader = digits(total, 5) + QStringLiteral("nam0 22") + digits(base, 5)
                           + QStringLiteral("   450 ");
    return leader + directory + data;
}

QByteArray buildMarcGbk(const QList<MarcField> &fields)
{
    return Gbk::encode(buildMarc(fields, MarcCount::GbkBytes));
}

QByteArray marcFixture(const QString &name)
{
    QFile file(QStringLiteral(TSG_FIXTURES_DIR "/marc/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
