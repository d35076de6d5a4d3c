#include "core/IniFile.h"

#include "core/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool IniFile::open(const QString &fileName)
{
    m_fileName = fileName;
    m_lines.clear();
    m_open = false;
    if (!reload())
        return false;
    m_open = true;
    return true;
}

bool IniFile::reload()
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QVector<Line> lines;
    QString section;
    // Split on the bytes: a line in another encoding stays as it is, and
    // LF never occurs inside a GBK character.
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        const qsizetype end = nl < 0 ? bytes.size() : nl;
        Line line;
        line.raw = bytes.mid(from, end - from);
        if (nl >= 0)
            line.ending = QByteArrayLiteral("\n");
        if (line.raw.endsWith('\r')) {
            line.raw.chop(1);
            line.ending.prepend('\r');
        }
        from = nl < 0 ? bytes.size() : nl + 1;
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
            }
        }
        lines.append(line);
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
    // The file may have been changed by hand (or by another program) since
    // it was read: change this key in what is there now.
    if (!m_fileName.isEmpty() && QFileInfo::exists(m_fileName) && !reload())
        return false;
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[i];
        l.value = value;
        l.text = l.text.left(l.text.indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        l.written = true;
    } else {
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
        // New lines end as the file's lines do; the line before a new one
        // needs an ending when it was the file's unended last line.
        l.ending = before >= 0 && !m_lines.at(before).ending.isEmpty() ? m_lines.at(before).ending
                                                                       : QByteArrayLiteral("\r\n");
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
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save() const
{
    if (m_fileName.isEmpty())
        return false;
    QByteArray bytes;
    for (const Line &l : m_lines)
        bytes += (l.written ? Gbk::encode(l.text) : l.raw) + l.ending;
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}
