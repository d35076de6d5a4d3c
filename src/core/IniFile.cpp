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
    const QString text = Gbk::decode(f.readAll());
    QVector<Line> lines;
    QString section;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (i == rows.size() - 1 && row.isEmpty())
            break;
        Line line;
        line.text = row;
        const QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            line.section = section;
        } else {
            line.section = section;
            const int eq = row.indexOf(QLatin1Char('='));
            if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
                line.key = row.left(eq).trimmed().toLower();
                line.value = row.mid(eq + 1).trimmed();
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
        if (!found) {
            Line head;
            head.section = s;
            head.text = QLatin1Char('[') + section + QLatin1Char(']');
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
    QString text;
    for (const Line &l : m_lines)
        text += l.text + QLatin1String("\r\n");
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(Gbk::encode(text));
    return f.commit();
}
