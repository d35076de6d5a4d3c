#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QLockFile;

// An INI settings file in GBK, read and written the Windows way: section and
// key names match without regard to case, booleans are "1"/"0", and every
// write goes to the file at once. A write reads the file afresh and changes
// only its own key, so other lines (changed by hand meanwhile, comments)
// keep their place and their bytes, line endings included, even where they
// are not GBK; the file is replaced whole through a temporary file, under a
// lock file beside it ("init_ini.ini.lock") so that two copies of the
// program writing at once keep each other's keys. CR LF, LF and a lone CR
// all end a line.
class IniFile
{
public:
    IniFile() = default;
    // Reads the file; false when it cannot be opened or holds no settings
    // at all (empty, binary, no key in any section): errorString() says
    // which file and why.
    bool open(const QString &fileName);
    bool isOpen() const { return m_open; }
    QString fileName() const { return m_fileName; }

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes through to the file; false when the file cannot be read or
    // written (the file then stays as it was, and errorString() names it and
    // says why), or when a text holds a line break. The values read
    // afterwards are those of the file as it is.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

    // The last failure of open() or a write, with the file's name.
    QString errorString() const { return m_error; }

    // One key of a new file.
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    // The bytes of a new file holding these keys in this order: a section
    // heading wherever the section changes, CR LF line ends, GBK.
    static QByteArray newFileText(const QList<Entry> &entries);

    // Builds the text from scratch (used by the installation tool).
    void setFileName(const QString &fileName)
    {
        m_fileName = fileName;
        m_open = true;
    }

private:
    struct Line
    {
        QString text;
        // The bytes as read, without the ending; a line the program writes
        // is encoded from text instead.
        QByteArray raw;
        bool written = false;
        QByteArray ending; // "\r\n", "\n", or none on a last line
        QString section; // lower-cased section this line belongs to
        QString key; // lower-cased key, empty for non-key lines
        QString value;
    };
    int findKey(const QString &section, const QString &key) const;
    // *damage, when given, is set when the file holds no settings at all.
    bool reload(QString *damage = nullptr);
    void setLine(const QString &section, const QString &key, const QString &value);
    bool save();
    QString lockFailure(const QLockFile &lock) const;

    QString m_fileName;
    bool m_open = false;
    QVector<Line> m_lines;
    QString m_error;
};
