/*
 * Runs tables of typed texts through the count and amount functions and compares the results with
 * the expected values. A refused text comes back as an empty optional, which the tables write as
 * -1 for a count and as an empty string for an amount, so accepted and refused rows share one
 * comparison. The last test covers isWritten, which judges the form of a text and not its range.
 */
#include <QtTest>

#include "core/TypedNumber.h"

// The bounds of the one number check the edit dialogs share; the dialogs'
// own test types the usual mistakes into every field.
class TestTypedNumber : public QObject
{
    Q_OBJECT
private slots:
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("plain") << u"12"_qs << 12;
        QTest::newRow("blanks around") << u" 7 "_qs << 7;
        // Longer than the nine digits of the largest value, so the limit is on the number and not
        // on the length of the text.
        QTest::newRow("zeros in front") << u"0000000000042"_qs << 42;
        QTest::newRow("largest") << u"999999999"_qs << 999999999;
        // This still fits a 32-bit int; it is refused by the limit of 999999999, not by overflow.
        QTest::newRow("one digit more") << u"1000000000"_qs << -1;
        QTest::newRow("a point") << u"1.0"_qs << -1;
        QTest::newRow("a plus") << u"+5"_qs << -1;
        // The value would be zero, but a count takes no sign at all, as with the plus above.
        QTest::newRow("minus zero") << u"-0"_qs << -1;
        // QChar::isDigit accepts these, so a check built on it would let them in.
        QTest::newRow("full-width digits") << u"１２"_qs << -1;
        QTest::newRow("blank inside") << u"1 2"_qs << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void counts()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<int> n = TypedNumber::count(text);
        QCOMPARE(n.value_or(-1), value);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negativeAllowed");
        QTest::addColumn<QString>("value"); // empty: refused
        QTest::newRow("point first") << u".5"_qs << false << u"0.5"_qs;
        QTest::newRow("point last") << u"5."_qs << false << u"5"_qs;
        // Ten whole digits and four places are both at their limit; the next two rows go one over
        // on each side.
        QTest::newRow("four places") << u"9999999999.9999"_qs << false << u"9999999999.9999"_qs;
        QTest::newRow("five places") << u"1.23456"_qs << false << QString();
        QTest::newRow("eleven whole digits") << u"10000000000"_qs << false << QString();
        QTest::newRow("a point alone") << u"."_qs << false << QString();
        QTest::newRow("two points") << u"1.2.3"_qs << false << QString();
        QTest::newRow("below zero refused") << u"-0.5"_qs << false << QString();
        QTest::newRow("below zero taken") << u"-0.5"_qs << true << u"-0.5"_qs;
        QTest::newRow("a currency sign") << u"￥5"_qs << false << QString();
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, negativeAllowed);
        QFETCH(QString, value);
        const std::optional<Money> m = TypedNumber::amount(text, negativeAllowed);
        // Comparing the text also pins the written form: "5." must come back as "5" and ".5" as
        // "0.5".
        QCOMPARE(m ? m->toString() : QString(), value);
    }

    void writtenTellsATextFromANumberOutOfRange()
    {
        using TypedNumber::Kind;
        QVERIFY(TypedNumber::isWritten(u"-3"_qs, Kind::Count));
        // Far above 2147483647, so it could never be held as an int count, yet it is still written
        // as one.
        QVERIFY(TypedNumber::isWritten(u"123456789012345"_qs, Kind::Count));
        QVERIFY(!TypedNumber::isWritten(u"1.5"_qs, Kind::Count));
        QVERIFY(TypedNumber::isWritten(u"1.5"_qs, Kind::Amount));
        for (const QString &t : { u"nan"_qs, u"inf"_qs, u"1e3"_qs, u"1,5"_qs, u"abc"_qs })
            QVERIFY2(!TypedNumber::isWritten(t, Kind::Amount), qPrintable(t));
    }
};

QTEST_GUILESS_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"
