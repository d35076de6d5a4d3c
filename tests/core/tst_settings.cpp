/*
 * Exercises the ini reader and writer, the typed settings built on it and the cipher for stored
 * values, using real files instead of mocks. The ini tests share one path: put raw bytes into a
 * temporary directory, open them, change keys through the class, then compare the bytes on disk or
 * read them back with a second object. That second object matters, because the first could answer
 * from memory. File tests that write create their own directory, so they can run alone or in any
 * order. The cipher tests touch no file and share just the key constant.
 */
#include <QtTest>

#include "FullDisk.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "core/SettingsCipher.h"

#include <thread>

using namespace SettingsCipher;

namespace {
// The fixed ciphertexts in roundTrip_data belong to this key, so the two have to change together.
const QString kKey = u"k3y0123456789abcdefghijklmnopqrstuv"_qs; // 35 characters, as installed

// Replaces the whole file. It is opened without the Text flag, so CR and LF reach the disk exactly
// as given, and the QFile closes on return, before an IniFile opens the path. A failed check here
// marks the test as failed but returns from this helper alone; the calling test goes on.
void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Gives an empty array both for an empty file and for one that can't be opened.
QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name without the suffix, which then runs once per
// row and picks up the columns with QFETCH.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void iniReadsGbkAndKeepsOtherLines()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        {
            // The inner scope closes the file, and so flushes it, before IniFile reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Gbk::encode(
                u"; 说明\r\n[setnet]\r\nnet=1\r\nsn=服务器,5432\r\n\r\n[OpenCard]\r\nIsOpenCard=1\r\n"_qs));
        }
        IniFile ini;
        QVERIFY(ini.open(file));
        // Section and key names match whatever their case: SETNET and Net find net=1 under
        // [setnet].
        QCOMPARE(ini.readInteger(u"SETNET"_qs, u"Net"_qs), 1);
        QCOMPARE(ini.readString(u"setnet"_qs, u"sn"_qs), u"服务器,5432"_qs);
        QCOMPARE(ini.readBool(u"OpenCard"_qs, u"IsOpenCard"_qs), true);
        // A missing section gives the caller's default, and so does a value that is no number:
        // "服务器,5432" read as an integer gives 7.
        QCOMPARE(ini.readString(u"skin"_qs, u"s"_qs, u"无"_qs), u"无"_qs);
        QCOMPARE(ini.readInteger(u"setnet"_qs, u"sn"_qs, 7), 7);

        QVERIFY(ini.writeBool(u"OpenCard"_qs, u"IsOpenCard"_qs, false));
        QVERIFY(ini.writeString(u"skin"_qs, u"s"_qs, u"DiamondBlue.ssk"_qs));
        QVERIFY(ini.writeString(u"setnet"_qs, u"dn"_qs, u"图书"_qs));

        IniFile again;
        QVERIFY(again.open(file));
        QCOMPARE(again.readString(u"OpenCard"_qs, u"IsOpenCard"_qs), u"0"_qs);
        QCOMPARE(again.readString(u"skin"_qs, u"s"_qs), u"DiamondBlue.ssk"_qs);
        QCOMPARE(again.readString(u"setnet"_qs, u"dn"_qs), u"图书"_qs);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = Gbk::decode(f.readAll());
        // The new dn lands directly after sn, the last key of its section, and ahead of the blank
        // line that stood before [OpenCard].
        QVERIFY(text.startsWith(u"; 说明\r\n[setnet]\r\nnet=1\r\nsn=服务器,5432\r\ndn=图书\r\n"_qs));
    }

    void iniWriteKeepsLinesChangedByHandMeanwhile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        auto writeRaw = [&](const QString &text) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Gbk::encode(text));
        };
        writeRaw(u"[setnet]\r\nnet=0\r\nsn=旧服务器\r\n[skin]\r\ns=无\r\n"_qs);
        // Narrowed to the owner so that the check near the end means something: a file renamed
        // over this one brings its own permissions, and they must not be wider than these.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        IniFile ini;
        QVERIFY(ini.open(file));

        // Edited by hand after the program read it: a changed value, a new
        // key, a comment and a new section.
        writeRaw(
            u"; 手工修改\r\n[setnet]\r\nnet=1\r\nsn=新服务器,5433\r\ndn=图书馆\r\n[skin]\r\ns=无\r\n[SetCard]\r\nComPost=3\r\n"_qs);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // ini was opened when the file still said net=0 and the old server. The text expected
        // below comes out only if the write starts from what is on disk now and changes this one
        // key.
        QVERIFY(ini.writeString(u"skin"_qs, u"s"_qs, u"蓝色.ssk"_qs));
        QVERIFY(ini.writeBool(u"OpenCard"_qs, u"IsOpenCard"_qs, true));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            Gbk::decode(f.readAll()),
            u"; 手工修改\r\n[setnet]\r\nnet=1\r\nsn=新服务器,5433\r\ndn=图书馆\r\n[skin]\r\ns=蓝色.ssk\r\n"
            "[SetCard]\r\nComPost=3\r\n[OpenCard]\r\nIsOpenCard=1\r\n"_qs);
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The same object, without being opened again, now also answers with the value edited by
        // hand.
        QCOMPARE(ini.readString(u"setnet"_qs, u"sn"_qs), u"新服务器,5433"_qs);
        // Only the file itself remains: the temporary file was renamed over it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"init_ini.ini"_qs });
    }
    // A file edited by hand: GBK with CR LF, one comment in UTF-8, a line
    // ended by LF alone and a last line without an ending. Writing keys
    // leaves every other line's bytes as they were; written lines are GBK.
    void iniWriteKeepsOtherLinesBytes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        // Spliced in as raw bytes, since encoding the whole text as GBK would turn this comment
        // into GBK too. For the same reason the result is compared as bytes, not as decoded text.
        const QByteArray utf8Comment = u"; 注：手工"_qs.toUtf8();
        const QByteArray before = Gbk::encode(u"[setnet]\r\nnet=0\r\n"_qs) + utf8Comment
            + Gbk::encode(u"\r\nsn=服务器\n[skin]\r\ns=无\r\n[SetCard]\r\nComPost=2"_qs);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        IniFile ini;
        QVERIFY(ini.open(file));
        QCOMPARE(ini.readString(u"setnet"_qs, u"sn"_qs), u"服务器"_qs);
        QVERIFY(ini.writeString(u"skin"_qs, u"s"_qs, u"蓝色.ssk"_qs));
        QVERIFY(ini.writeBool(u"OpenCard"_qs, u"IsOpenCard"_qs, true));

        // The LF after sn stays alone. The last line, ComPost=2, does gain a CR LF, because
        // [OpenCard] would otherwise run on in the same line.
        const QByteArray expected = Gbk::encode(u"[setnet]\r\nnet=0\r\n"_qs) + utf8Comment
            + Gbk::encode(u"\r\nsn=服务器\n[skin]\r\ns=蓝色.ssk\r\n[SetCard]\r\nComPost=2\r\n"
                          "[OpenCard]\r\nIsOpenCard=1\r\n"_qs);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);

        // Read again, the values are the ones written.
        IniFile again;
        QVERIFY(again.open(file));
        QCOMPARE(again.readString(u"skin"_qs, u"s"_qs), u"蓝色.ssk"_qs);
        QCOMPARE(again.readInteger(u"SetCard"_qs, u"ComPost"_qs), 2);
    }

    // A lone CR ends a line for the reader and for the writer: new lines end
    // as the file's own do, and every key reads back as written.
    void iniLoneCarriageReturn_data()
    {
        // In these rows the added lines take the ending that comes last in the file. The first row
        // has three CR LF and a final CR, so CR is used; the third has a CR in the middle but
        // finishes with CR LF, so CR LF is used.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("last line ended by CR")
            << QByteArray("[setnet]\r\nnet=0\r\n[skin]\r\ns=old\r")
            << QByteArray("[setnet]\r\nnet=0\r\n[skin]\r\ns=old\r[OpenCard]\rIsOpenCard=1\r");
        QTest::newRow("CR alone") << QByteArray("[setnet]\rnet=0\r[skin]\rs=old")
                                  << QByteArray("[setnet]\rnet=0\r[skin]\rs=old\r[OpenCard]\rIsOpenCard=1\r");
        QTest::newRow("a CR inside CR LF lines")
            << QByteArray("[skin]\r\ns=old\rnet=0\r\n")
            << QByteArray("[skin]\r\ns=old\rnet=0\r\n[OpenCard]\r\nIsOpenCard=1\r\n");
    }
    void iniLoneCarriageReturn()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        writeBytes(file, before);
        IniFile ini;
        QVERIFY(ini.open(file));
        // In the row with a CR inside CR LF lines the value must stop at that CR: "old", not "old"
        // with net=0 attached.
        QCOMPARE(ini.readString(u"skin"_qs, u"s"_qs), u"old"_qs);
        QVERIFY(ini.writeString(u"OpenCard"_qs, u"IsOpenCard"_qs, u"1"_qs));
        QCOMPARE(readBytes(file), after);

        IniFile again;
        QVERIFY(again.open(file));
        QCOMPARE(again.readString(u"skin"_qs, u"s"_qs), u"old"_qs);
        QCOMPARE(again.readBool(u"OpenCard"_qs, u"IsOpenCard"_qs), true);
        // A key changed in place keeps its line's own ending.
        QVERIFY(again.writeString(u"skin"_qs, u"s"_qs, u"new"_qs));
        // Opening an object that is already open must replace what it held, here the old value of
        // s.
        QVERIFY(ini.open(file));
        QCOMPARE(ini.readString(u"skin"_qs, u"s"_qs), u"new"_qs);
        QCOMPARE(ini.readBool(u"OpenCard"_qs, u"IsOpenCard"_qs), true);
    }

    // A line break in a value would come back as other lines: refused, and
    // the file stays as it was.
    void iniRefusesLineBreaks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        const QByteArray before("[picturepath]\r\npathstr=a.jpg\r\n");
        writeBytes(file, before);
        IniFile ini;
        QVERIFY(ini.open(file));
        // Written as it stands, the first value would add a [setnet] section with a net key of its
        // own. The second holds a lone CR, which also ends a line for the reader.
        for (const QString &value : { u"b\n[setnet]\nnet=1.jpg"_qs, u"b\r.jpg"_qs }) {
            QVERIFY(!ini.writeString(u"picturepath"_qs, u"pathstr"_qs, value));
            QVERIFY2(ini.errorString().contains(file), qPrintable(ini.errorString()));
        }
        QCOMPARE(readBytes(file), before);
    }

    // A full disk: the write fails and says so with the file's name, the old
    // file stays whole, and nothing is left beside it.
    void iniFullDiskKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        QByteArray before = "[setnet]\r\nnet=0\r\n[skin]\r\ns=DiamondBlue.ssk\r\n[a]\r\n";
        // Grows the file well past the 200 given to FullDisk below. Naming the key after the
        // current size keeps the keys distinct: the text starts at 49 bytes, so the lines are k49,
        // k87, k125 and so on, and the loop stops at 320 bytes.
        while (before.size() < 300)
            before += "k" + QByteArray::number(before.size()) + "=0123456789ABCDEF0123456789ABCDEF\r\n";
        writeBytes(file, before);
        IniFile ini;
        QVERIFY(ini.open(file));
        bool written = true;
        {
            // The limit lasts for this block alone, so the checks and the final write run without
            // it.
            FullDisk disk(200);
            written = ini.writeString(u"skin"_qs, u"s"_qs, u"mdd_spring.ssk"_qs);
        }
        QVERIFY(!written);
        QVERIFY2(ini.errorString().contains(file), qPrintable(ini.errorString()));
        QCOMPARE(readBytes(file), before);
        // The failed value must not stay in memory either: the object still agrees with the file.
        QCOMPARE(ini.readString(u"skin"_qs, u"s"_qs), u"DiamondBlue.ssk"_qs);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"init_ini.ini"_qs });
        // With room again, the same write goes through.
        QVERIFY(ini.writeString(u"skin"_qs, u"s"_qs, u"mdd_spring.ssk"_qs));
    }

    // Two copies of the program writing at once keep each other's keys.
    void iniTwoWritersKeepEachOthersKeys()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        writeBytes(file, "[setnet]\r\nnet=0\r\n");
        const int count = 40;
        // Runs in a thread with an IniFile of its own, so the two writers meet only in the file.
        // The outcome goes out through ok, and the loop stops at the first failed write, leaving
        // it false.
        auto writer = [&](const QString &section, bool *ok) {
            IniFile ini;
            *ok = ini.open(file);
            for (int i = 0; i < count && *ok; ++i)
                *ok = ini.writeInteger(section, u"k%1"_qs.arg(i), i);
        };
        bool firstOk = false;
        bool secondOk = false;
        {
            // Both jthreads join at the end of this block, so the flags are complete when they are
            // read below, and the captured locals outlive the threads.
            std::jthread first(writer, u"first"_qs, &firstOk);
            std::jthread second(writer, u"second"_qs, &secondOk);
        }
        QVERIFY(firstOk);
        QVERIFY(secondOk);
        IniFile ini;
        QVERIFY(ini.open(file));
        // Had one writer saved over the other's newer file, keys would be missing here: each
        // section must hold k0 to k39.
        QCOMPARE(ini.keys(u"first"_qs).size(), count);
        QCOMPARE(ini.keys(u"second"_qs).size(), count);
        // The default of -1 differs from the expected numbers, so a missing key can't pass for a
        // right one, above all for net=0.
        QCOMPARE(ini.readInteger(u"second"_qs, u"k39"_qs, -1), 39);
        QCOMPARE(ini.readInteger(u"setnet"_qs, u"net"_qs, -1), 0);
    }

    // What holds no settings at all is not taken for a settings file.
    void iniDamagedFileIsNotOpened_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines") << QByteArray("\r\n  \r\n");
        // The length is given because the array would otherwise end at the NUL: 10 bytes of
        // section line, 7 of key line and 3 binary ones. The section and key are well formed, so
        // it is the binary tail that has to get the file refused.
        QTest::newRow("binary") << QByteArray("[setnet]\r\nnet=0\r\n\0\x01\x02", 20);
        QTest::newRow("text without sections") << QByteArray("this is not a settings file\nnet=0\n");
        QTest::newRow("sections without keys") << QByteArray("[setnet]\r\n; nothing\r\n[skin]\r\n");
    }
    void iniDamagedFileIsNotOpened()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        writeBytes(file, content);
        IniFile ini;
        QVERIFY(!ini.open(file));
        QVERIFY(!ini.isOpen());
        QVERIFY2(ini.errorString().contains(file), qPrintable(ini.errorString()));
        // Nothing is written over it.
        QVERIFY(!ini.writeString(u"skin"_qs, u"s"_qs, u"无"_qs));
        QCOMPARE(readBytes(file), content);
    }

    void iniMissingFile()
    {
        IniFile ini;
        QVERIFY(!ini.open(u"/nonexistent/init_ini.ini"_qs));
        QVERIFY(!ini.isOpen());
    }

    void settingsReadTypedWithTheirDefaults()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"init_ini.ini"_qs);
        writeBytes(file, Gbk::encode(u"[SETNET]\r\nNet=1\r\n[pw]\r\npass=\r\n[OpenCard]\r\nIsOpenCard=1\r\n"_qs));
        Settings s;
        QVERIFY(s.open(file));
        QCOMPARE(s.read(Settings::net), 1);
        QCOMPARE(s.read(Settings::openCardReader), true);
        // This key and the next two are absent from the file, so the values come from the
        // settings' own defaults.
        QCOMPARE(s.read(Settings::neutralBranding), 1);
        QCOMPARE(s.read(Settings::skin), u"无"_qs);
        QCOMPARE(s.read(Settings::z3950Port).value_or(u"?"_qs), u"210"_qs);
        // Where the caller holds the default: an empty value is a value.
        QCOMPARE(s.find(Settings::listMode).value_or(u"?"_qs), QString());
        QVERIFY(!s.find(Settings::coverService));

        // The skin and SetCard sections don't exist yet and are appended in the order of these
        // writes, while IsOpenCard is changed in place. The file's own spelling, SETNET and Net,
        // survives.
        QVERIFY(s.write(Settings::skin, u"蓝色.ssk"_qs));
        QVERIFY(s.write(Settings::cardReaderPort, 3));
        QVERIFY(s.write(Settings::openCardReader, false));
        QCOMPARE(Gbk::decode(readBytes(file)),
                 u"[SETNET]\r\nNet=1\r\n[pw]\r\npass=\r\n[OpenCard]\r\nIsOpenCard=0\r\n"
                 u"[skin]\r\ns=蓝色.ssk\r\n[SetCard]\r\nComPost=3\r\n"_qs);
    }

    void newFileHoldsEveryKeyInItsOrder()
    {
        // Five keys are set. The others still get a line, either with a default, such as tc=1 or
        // ComPost=0, or with nothing after the equals sign. The order inside [a] is fixed as well,
        // with a1 last.
        Settings::NewFile file;
        file.set(Settings::net, 1);
        file.set(Settings::server, u"服务器,5432"_qs);
        file.set(Settings::listMode, u"12345"_qs);
        file.set(Settings::z3950Host, u"A2"_qs);
        file.set(Settings::marcServerSource, u"A1"_qs);
        QCOMPARE(file.text(),
                 Gbk::encode(u"[setnet]\r\nnet=1\r\nsn=服务器,5432\r\nsa=\r\npw=\r\ndn=\r\n"
                             u"[SetUserInfo]\r\ntc=1\r\n[pw]\r\npass=12345\r\n"
                             u"[a]\r\na2=A2\r\nd1=\r\ns1=\r\ny1=\r\ny2=\r\na1=A1\r\n"
                             u"[picturepath]\r\npathstr=\r\n[skin]\r\ns=无\r\n"
                             u"[SetCard]\r\nComPost=0\r\n[OpenCard]\r\nIsOpenCard=0\r\n"_qs));
    }

    void hexText()
    {
        QCOMPARE(*HexTextToBytes(u"0aFf"_qs), QByteArray("\x0a\xff", 2));
        // With an odd number of digits the pairs are taken from the left and the last digit stands
        // alone: "abc" gives AB and 0C.
        QCOMPARE(*HexTextToBytes(u"abc"_qs), QByteArray("\xab\x0c", 2));
        QVERIFY(!HexTextToBytes(u"zz"_qs));
    }

    // stored: the value as another tool enciphered it (openssl enc
    // -aes-128-ecb -nopad over the zero-filled GBK bytes), as installed files
    // hold it; a round trip alone would not notice a change of cipher or key.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        // The GBK bytes are filled up to whole blocks of 16, and a byte takes two hex digits:
        // "210" is 3 bytes, one block, 32 digits; 17 bytes need two blocks, 64 digits; 图书馆 is 6
        // bytes in GBK and fits one. Empty text takes no block at all.
        QTest::addColumn<int>("hexLength");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << 0 << QString();
        QTest::newRow("port") << u"210"_qs << 32 << QString();
        QTest::newRow("16 bytes, one block") << u"0123456789abcdef"_qs << 32
                                             << u"ED6C5C6C9E28D066D14CBEB377C99593"_qs;
        QTest::newRow("17 bytes, two blocks") << u"z3950.example.cnx"_qs << 64 << QString();
        QTest::newRow("host") << u"z3950.nlc.cn"_qs << 32 << u"4B64F09165760E350C13C6DC127C212A"_qs;
        QTest::newRow("chinese") << u"图书馆"_qs << 32 << u"C94FE6B6EE763519168BE7655925B50B"_qs;
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(int, hexLength);
        QFETCH(QString, stored);
        const QString hex = EncryptToHex(plain, kKey);
        QCOMPARE(hex.size(), hexLength);
        QCOMPARE(hex, hex.toUpper());
        // Rows without a known ciphertext are still checked for length, upper case and the way
        // back.
        if (!stored.isEmpty())
            QCOMPARE(hex, stored);
        for (const QString &form : { hex, hex.toLower() }) {
            const Result r = DecryptSettingValue(form, kKey);
            QVERIFY(r.ok);
            QString value = r.value;
            // The zero fill may come back as trailing NULs, up to 13 after "210", and is no part
            // of the text.
            while (value.endsWith(QChar(0)))
                value.chop(1);
            QCOMPARE(value, plain);
        }
    }

    // Text that fills its block exactly has no fill to remove, so the value is compared untrimmed,
    // unlike in roundTrip.
    void sixteenBytesComeBackWhole()
    {
        const Result r = DecryptSettingValue(EncryptToHex(u"0123456789abcdef"_qs, kKey), kKey);
        QVERIFY(r.ok);
        QCOMPARE(r.value, u"0123456789abcdef"_qs);
    }

    void shortKeyIsZeroFilled()
    {
        const QString hex = EncryptToHex(u"x"_qs, u"abc"_qs);
        // The explicit length keeps the two NULs in the key. It must act like plain "abc", as
        // filling up with zeros makes both the same key. Only the first character is compared
        // below, which leaves out any fill after "x".
        QVERIFY(DecryptSettingValue(hex, QString::fromLatin1("abc\0\0", 5)).ok);
        QCOMPARE(DecryptSettingValue(hex, QString::fromLatin1("abc\0\0", 5)).value.left(1), u"x"_qs);
    }

    void malformedValuesFail_data()
    {
        // One block takes 32 hex digits. "210" has 3; the second row has the right length but
        // starts with G, which is no hex digit; the third has 20 digits, 10 bytes, which is no
        // whole block.
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain port") << u"210"_qs;
        QTest::newRow("not hex") << u"GG00112233445566778899AABBCCDDEE"_qs;
        QTest::newRow("half a block") << u"00112233445566778899"_qs;
    }
    void malformedValuesFail()
    {
        QFETCH(QString, stored);
        const Result r = DecryptSettingValue(stored, kKey);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file instead of a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
