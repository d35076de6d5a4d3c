#pragma once

#include "core/IniFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// The settings file "set_ini/init_ini.ini": every key the program reads or
// writes, with its section and its default, and typed reads and writes over
// the file (IniFile keeps its format, its lock and its checked writes).
// A caller names a key, never a section or a key's spelling.
class Settings
{
public:
    struct Text
    {
        QStringView section;
        QStringView key;
        QStringView def;
    };
    struct Number
    {
        QStringView section;
        QStringView key;
        int def;
    };
    struct Flag
    {
        QStringView section;
        QStringView key;
        bool def;
    };
    // A value kept enciphered (section a); the default is the plain value.
    struct Secret
    {
        QStringView section;
        QStringView key;
        QStringView def;
    };

    // [setnet]: the main database, 0 the SQLite file, 1 a server.
    static constexpr Number net { u"setnet", u"net", 0 };
    static constexpr Text server { u"setnet", u"sn", u"" }; // host[,port]
    static constexpr Text serverUser { u"setnet", u"sa", u"" };
    static constexpr Text serverPassword { u"setnet", u"pw", u"" };
    static constexpr Text database { u"setnet", u"dn", u"" };
    static constexpr Number neutralBranding { u"SetUserInfo", u"tc", 1 };
    // Missing, it is the installation's detail-mode code (the caller's).
    static constexpr Text listMode { u"pw", u"pass", u"" };
    static constexpr Secret z3950Host { u"a", u"a2", u"" };
    static constexpr Secret z3950Port { u"a", u"d1", u"210" };
    static constexpr Secret z3950Database { u"a", u"s1", u"" };
    static constexpr Secret z3950User { u"a", u"y1", u"" };
    static constexpr Secret z3950Password { u"a", u"y2", u"" };
    static constexpr Secret marcServerSource { u"a", u"a1", u"" };
    static constexpr Text backgroundPicture { u"picturepath", u"pathstr", u"" };
    static constexpr Text skin { u"skin", u"s", u"无" };
    static constexpr Number cardReaderPort { u"SetCard", u"ComPost", 0 };
    static constexpr Flag openCardReader { u"OpenCard", u"IsOpenCard", false };
    // Written by hand only, never in a new file; missing, each is the
    // cover frame's own (the caller's).
    static constexpr Text coverService { u"cover", u"service", u"" };
    static constexpr Text coverNotice { u"cover", u"notice", u"" };
    static constexpr Text coverImageSearch { u"cover", u"imagesearch", u"" };

    // See IniFile::open.
    bool open(const QString &fileName) { return m_file.open(fileName); }
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    // The last failure of open() or a write, with the file's name.
    QString errorString() const { return m_file.errorString(); }

    QString read(const Text &key) const;
    // Nothing when the file lacks the key: for a key whose default lies
    // with the caller.
    std::optional<QString> find(const Text &key) const;
    int read(const Number &key) const;
    bool read(const Flag &key) const;
    // Deciphered (the last block's zero fill and blanks dropped); the
    // default when the key is missing, nothing when it cannot be deciphered.
    std::optional<QString> read(const Secret &key) const;

    // Through to the file; false when it cannot be written (errorString()).
    bool write(const Text &key, const QString &value);
    bool write(const Number &key, int value);
    bool write(const Flag &key, bool value);

    // The file a new home gets: every key of a new file in its order, each
    // with its default unless given here (a secret already enciphered).
    class NewFile
    {
    public:
        void set(const Text &key, const QString &value) { m_values.insert(name(key), value); }
        void set(const Number &key, int value) { m_values.insert(name(key), QString::number(value)); }
        void set(const Secret &key, const QString &enciphered) { m_values.insert(name(key), enciphered); }
        // GBK, CR LF.
        QByteArray text() const;

    private:
        template <typename Key> static QString name(const Key &key)
        {
            return key.section.toString() + u'/' + key.key.toString();
        }
        QHash<QString, QString> m_values;
    };

private:
    IniFile m_file;
};
