/*
 * Hands test and simulator their data through files in one temporary folder, which
 * TSG_DEVICE_SIM_DIR names for as long as the object lives. The setters write result lines, a raw
 * ID card record and the card's bytes there; the call logs and the card are read back from the
 * same place. The variable belongs to the whole process, so objects that overlap must end in
 * reverse order of construction for the outer value to come back.
 */
#include "DeviceSim.h"

#include "core/Gbk.h"
#include "platform/IdCardReader.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {
// Copies at most `size` bytes and adds no terminator: a shorter text ends in a zero only because
// the caller cleared the record first, and one that fills the field has none.
void putField(char *field, std::size_t size, const QString &text)
{
    const QByteArray bytes = Gbk::encode(text);
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(size, std::size_t(bytes.size())));
}

QString controlFile(const QString &dir, const QString &device)
{
    return dir + QLatin1Char('/') + device + QStringLiteral(".ctl");
}
} // namespace

DeviceSim::DeviceSim()
{
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    m_hadPrevious = qEnvironmentVariableIsSet("TSG_DEVICE_SIM_DIR");
    m_previous = qgetenv("TSG_DEVICE_SIM_DIR");
    qputenv("TSG_DEVICE_SIM_DIR", QFile::encodeName(m_dir.path()));
}

DeviceSim::~DeviceSim()
{
    if (m_hadPrevious)
        qputenv("TSG_DEVICE_SIM_DIR", m_previous);
    else
        qunsetenv("TSG_DEVICE_SIM_DIR");
}

QString DeviceSim::library(const QString &name)
{
    return QStringLiteral(TSG_BINARY_DIR "/devices/lib") + name + QStringLiteral(".so");
}

void DeviceSim::setResult(const QString &device, const QString &entryPoint, int result)
{
    QFile f(controlFile(m_dir.path(), device));
    // Appending keeps the results set earlier for other entry points; each call adds one
    // "name=number" line.
    if (f.open(QIODevice::Append))
        f.write(entryPoint.toLatin1() + '=' + QByteArray::number(result) + '\n');
}

QStringList DeviceSim::calls(const QString &device) const
{
    QFile f(m_dir.path() + QLatin1Char('/') + device + QStringLiteral(".log"));
    // A log that does not exist yet reads as no calls.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void DeviceSim::clearCalls()
{
    QFile::remove(m_dir.path() + QStringLiteral("/idcard.log"));
    QFile::remove(m_dir.path() + QStringLiteral("/card.log"));
}

void DeviceSim::setIdCard(const TIdCardRecord &record)
{
    QFile f(m_dir.path() + QStringLiteral("/idcard.rec"));
    // The struct goes out as it lies in memory, so whoever reads it needs the same layout of
    // TIdCardRecord.
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char *>(&record), sizeof record);
}

void DeviceSim::setIdCard(const QString &name, const QString &sex, const QString &born,
                          const QString &address, const QString &idNumber, const QString &photoFile)
{
    TIdCardRecord r;
    std::memset(&r, 0, sizeof r);
    putField(r.Name, sizeof r.Name, name);
    putField(r.Sex, sizeof r.Sex, sex);
    putField(r.Born, sizeof r.Born, born);
    putField(r.Address, sizeof r.Address, address);
    putField(r.IDCardNo, sizeof r.IDCardNo, idNumber);
    putField(r.PhotoFileName, sizeof r.PhotoFileName, photoFile);
    setIdCard(r);
}

void DeviceSim::setCard(const QByteArray &bytes)
{
    QFile f(m_dir.path() + QStringLiteral("/card.bin"));
    // Opening for writing truncates, so a shorter card keeps no tail of the previous one.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray DeviceSim::card() const
{
    QFile f(m_dir.path() + QStringLiteral("/card.bin"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
