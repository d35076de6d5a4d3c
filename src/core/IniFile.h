#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// An INI settings file in GBK, read and written the Windows way: section and
// key names match without regard to case, booleans are "1"/"0", and every
// write goes to the file at once. A write reads the file afresh and changes
// only its own key, so other lines (changed by hand meanwhile, comments)
// keep their place and their bytes, line endings included, even where they
// are not GBK; the file is replaced through a temporary file.
class IniFile
{
public:
    IniFile() = default;
    // Reads the file; false when it cannot be opened.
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
    // written. The values read afterwards are those of the file as written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);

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
    bool reload();
    bool save() const;

    QString m_fileName;
    bool m_open = false;
    QVector<Line> m_lines;
};
