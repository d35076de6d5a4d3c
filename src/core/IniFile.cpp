#include "core/IniFile.h"

#include "core/FileWrite.h"
#include "core/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace {
// Another copy holds the lock only while it replaces the file.
const int kLockWaitMs = 5000;
} // namespace

bool IniFile::open(const QString &fileName)
{
    m_fileName = fileName;
    m_lines.clear();
    m_open = false;
    m_error.clear();
    QString damage;
    if (!reload(&damage))
        return false;
    if (!damage.isEmpty()) {
        m_lines.clear();
        m_error = QStringLiteral("设置文件“%1”无法读取：%2。").arg(fileName, damage);
        return false;
    }
    m_open = true;
    return true;
}

bool IniFile::reload(QString *damage)
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("设置文件“%1”无法打开：%2").arg(m_fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QVector<Line> lines;
    QString section;
    bool anyKey = false;
    // Split on the bytes: a line in another encoding stays as it is. CR LF,
    // LF and a lone CR each end a line (CR and LF never occur inside a GBK
    // character), so that what the reader takes for one line is what the
    // writer keeps as one.
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = from;
        while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
            ++end;
        Line line;
        line.raw = bytes.mid(from, end - from);
        if (end < bytes.size()) {
            const bool crlf = bytes.at(end) == '\r' && end + 1 < bytes.size() && bytes.at(end + 1) == '\n';
            line.ending = bytes.mid(end, crlf ? 2 : 1);
        }
        from = end + line.ending.size();
        line.text = Gbk::decode(line.raw);
        const QString t = line.text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            line.section = section;
        } else {
            line.section = section;
            const int eq = line.text.indexOf(QLatin1Char('='));
            if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
                line.key = line.text.left(eq).trimmed().toLower();
                line.value = line.text.mid(eq + 1).trimmed();
                anyKey = anyKey || !section.isEmpty();
            }
        }
        lines.append(line);
    }
    if (damage) {
        // What the Windows reader would take for a file of no settings at
        // all: the program must not run on defaults as if it were one.
        if (bytes.trimmed().isEmpty())
            *damage = QStringLiteral("文件是空的");
        else if (bytes.contains('\0'))
            *damage = QStringLiteral("文件中有二进制数据，不是设置文件");
        else if (!anyKey)
            *damage = QStringLiteral("文件中没有任何节和键，不是设置文件");
    }
    m_lines = lines;
    return true;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    const QString s = section.toLower();
    const QString k = key.toLower();
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (!l.key.isEmpty() && l.section == s && l.key == k)
            return i;
    }
    return -1;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return def;
    QString v = m_lines.at(i).value;
    // A value in double quotes loses them, as the Windows API does.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString v = readString(section, key);
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        const QString t = l.text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            out.append(t.mid(1, t.size() - 2).trimmed());
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const QString s = section.toLower();
    for (const Line &l : m_lines) {
        if (!l.key.isEmpty() && l.section == s)
            out.append(l.text.left(l.text.indexOf(QLatin1Char('='))).trimmed());
    }
    return out;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_error.clear();
    if (!m_open || m_fileName.isEmpty()) {
        m_error = QStringLiteral("设置文件“%1”没有打开，设置无法保存。").arg(m_fileName);
        return false;
    }
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
    if (section.contains(breaks) || key.contains(breaks) || value.contains(breaks)) {
        // It would come back as other lines.
        m_error = QStringLiteral("设置值中不能有换行，没有写入设置文件“%1”。").arg(m_fileName);
        return false;
    }
    // Another copy of the program may write this file at the same time:
    // read, change and replace it under a lock, so neither loses the
    // other's keys.
    QLockFile lock(m_fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = lockFailure(lock);
        return false;
    }
    // The file may have been changed by hand (or by another program) since
    // it was read: change this key in what is there now.
    if (QFileInfo::exists(m_fileName) && !reload())
        return false;
    setLine(section, key, value);
    return save();
}

QString IniFile::lockFailure(const QLockFile &lock) const
{
    const QString what = QStringLiteral("设置文件“%1”无法写入：").arg(m_fileName);
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return what + QStringLiteral("另一个程序正在写入它，请稍后再试。");
    case QLockFile::PermissionError:
        return what + QStringLiteral("没有在它所在的文件夹中写入的权限。");
    default:
        return what + QStringLiteral("无法建立锁文件“%1.lock”（磁盘已满？）。").arg(m_fileName);
    }
}

void IniFile::setLine(const QString &section, const QString &key, const QString &value)
{
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[i];
        l.value = value;
        l.text = l.text.left(l.text.indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        l.written = true;
        return;
    }
    const QString s = section.toLower();
    int last = -1;
    bool found = false;
    for (int j = 0; j < m_lines.size(); ++j) {
        if (m_lines.at(j).section == s) {
            found = true;
            if (!m_lines.at(j).text.trimmed().isEmpty())
                last = j;
        }
    }
    Line l;
    l.section = s;
    l.key = key.toLower();
    l.value = value;
    l.text = key + QLatin1Char('=') + value;
    l.written = true;
    const int before = found ? last : int(m_lines.size()) - 1;
    // New lines end as the file's lines do (the line before, else the
    // file's first ending, else CR LF); the line before a new one needs an
    // ending when it was the file's unended last line.
    if (before >= 0 && !m_lines.at(before).ending.isEmpty()) {
        l.ending = m_lines.at(before).ending;
    } else {
        l.ending = QByteArrayLiteral("\r\n");
        for (const Line &other : std::as_const(m_lines)) {
            if (!other.ending.isEmpty()) {
                l.ending = other.ending;
                break;
            }
        }
    }
    if (before >= 0 && m_lines.at(before).ending.isEmpty())
        m_lines[before].ending = l.ending;
    if (!found) {
        Line head;
        head.section = s;
        head.text = QLatin1Char('[') + section + QLatin1Char(']');
        head.written = true;
        head.ending = l.ending;
        m_lines.append(head);
        m_lines.append(l);
    } else {
        m_lines.insert(last + 1, l);
    }
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save()
{
    QByteArray bytes;
    for (const Line &l : std::as_const(m_lines))
        bytes += (l.written ? Gbk::encode(l.text) : l.raw) + l.ending;
    QString error;
    if (!FileWrite::replace(m_fileName, bytes, &error)) {
        // What is read afterwards is the file as it stayed.
        reload();
        m_error = QStringLiteral("设置文件“%1”无法写入：%2").arg(m_fileName, error);
        return false;
    }
    return true;
}

QByteArray IniFile::newFileText(const QList<Entry> &entries)
{
    QString text;
    QString section;
    for (const Entry &e : entries) {
        if (text.isEmpty() || e.section != section)
            text += QLatin1Char('[') + e.section + QStringLiteral("]\r\n");
        section = e.section;
        text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
    }
    return Gbk::encode(text);
}
