#include <QtTest>

#include "core/Bast.h"
#include "core/Gbk.h"
#include "core/TextFunctions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <thread>

class TestTextFunctions : public QObject
{
    Q_OBJECT
private slots:
    void splitString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("code and name") << u"TP3*计算机"_qs << QStringList{u"TP3"_qs, u"计算机"_qs};
        QTest::newRow("trailing separator") << u"TP3*"_qs << QStringList{u"TP3"_qs, QString()};
        QTest::newRow("no separator") << u"TP3"_qs << QStringList{u"TP3"_qs};
        QTest::newRow("two in a row") << u"A**B"_qs << QStringList{u"A"_qs, QString(), u"B"_qs};
        QTest::newRow("only separator") << u"*"_qs << QStringList{QString(), QString()};
    }
    void splitString()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(TBast::SplitString(text, u"*"_qs), parts);
    }

    void delimiters()
    {
        TBast b;
        QCOMPARE(b.dateDelimiter(), u"#"_qs);
        b.setDBObject(TBast::pMSSQL);
        QCOMPARE(b.dateDelimiter(), u"'"_qs);
        QCOMPARE(b.stringDelimiter(), u"'"_qs);
    }

    void normalizeIsbn_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("isbn-10") << u"7-111-12345-6"_qs << u"9787111123453"_qs;
        QTest::newRow("isbn-10 with X check digit") << u"7-302-12345-X"_qs << u"9787302123453"_qs;
        QTest::newRow("isbn-13") << u"978-7-302-12345-6"_qs << u"9787302123456"_qs;
        QTest::newRow("other length") << u"7-111-12345"_qs << u"7-111-12345"_qs;
    }
    void normalizeIsbn()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NormalizeIsbn(in), out);
    }

    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("level one") << u"图书馆"_qs << u"TSG"_qs;
        QTest::newRow("mixed keeps ascii in place") << u"C语言 2版"_qs << u"CYY 2B"_qs;
        QTest::newRow("latin case kept") << u"abc"_qs << u"abc"_qs;
        // 亍 and 丌 are level-2 characters (area 56 and above).
        QTest::newRow("level two adds nothing") << u"亍丌"_qs << QString();
        // Full-width punctuation is GB2312 area 1: no initial.
        QTest::newRow("symbols add nothing") << u"《书》"_qs << u"S"_qs;
        QTest::newRow("empty") << QString() << QString();
    }
    void pinyinInitials()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(PinyinInitials(in), out);
    }

    void pinyinStaysInStepAfterGbkExtension()
    {
        // 丂 is GBK 0x8140: its lead byte is below 0xA0. It is copied as it
        // stands and must not eat the first byte of the following 书.
        const QString text = u"丂书"_qs;
        QCOMPARE(Gbk::encode(text).toHex(), QByteArray("8140cae9"));
        QCOMPARE(PinyinInitials(text), u"丂S"_qs);
    }

    void gbkLength()
    {
        QCOMPARE(Gbk::byteLength(u"图A"_qs), 3);
        QCOMPARE(Gbk::decode(Gbk::encode(u"图书馆管理系统"_qs)), u"图书馆管理系统"_qs);
    }

    // Plain ASCII is taken without the converter; it must come out as the
    // converter gives it, and a text with one byte above it still converts.
    void gbkAsciiAndMixed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << u"[setnet]\r\nnet=0\x01~"_qs << QByteArray("[setnet]\r\nnet=0\x01~");
        QTest::newRow("ascii then Chinese") << u"s=图"_qs << QByteArray("s=\xcd\xbc");
        QTest::newRow("Chinese last byte in ASCII range") << u"丂"_qs << QByteArray("\x81\x40");
    }
    void gbkAsciiAndMixed()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Gbk::encode(text), bytes);
        QCOMPARE(Gbk::decode(bytes), text);
        QCOMPARE(Gbk::byteLength(text), bytes.size());
    }

    // Each thread reuses one converter: a text cut inside a character must
    // leave nothing behind for the next call, on any thread. Every call must
    // give what a new converter gives.
    void gbkCutTextLeavesNothingBehind()
    {
        const QList<QByteArray> bytes { "\xcd", "\xbc\xca\xe9", "\xcd", "\xcd\xbc" };
        const QString lone(QChar(0xD800));
        const QStringList texts { u"书"_qs + lone, QChar(0xDC00) + u"书"_qs, u"书"_qs + lone, u"图书"_qs };
        auto run = [&] {
            QStringList out;
            for (const QByteArray &b : bytes)
                out << Gbk::decode(b);
            for (const QString &t : texts)
                out << QString::fromLatin1(Gbk::encode(t).toHex());
            return out;
        };
        QStringList fresh;
        for (const QByteArray &b : bytes)
            fresh << QStringDecoder("GBK").decode(b);
        for (const QString &t : texts)
            fresh << QString::fromLatin1(QByteArray(QStringEncoder("GBK").encode(t)).toHex());
        QCOMPARE(run(), fresh);
        QStringList onOtherThread;
        std::thread([&] { onOtherThread = run(); }).join();
        QCOMPARE(onOtherThread, fresh);
        QCOMPARE(fresh.at(3), u"图"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTextFunctions)
#include "tst_textfunctions.moc"
