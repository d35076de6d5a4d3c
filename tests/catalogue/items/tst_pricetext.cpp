/*
 * Checks how getJG pulls a price out of free text: each data row pairs an input with the exact
 * text expected back, which is empty when the input holds no ASCII digit.
 */
#include <QtTest>

#include "catalogue/items/PriceText.h"

class TestPriceText : public QObject
{
    Q_OBJECT

private slots:
    void getJG_data();
    void getJG();
};

void TestPriceText::getJG_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("price");
    QTest::newRow("currency code") << "CNY25.00" << "25.00";
    QTest::newRow("stops at a comma") << "12.50,15.00" << "12.50";
    QTest::newRow("stops at a semicolon") << "18.00;CNY20.00" << "18.00";
    QTest::newRow("Chinese unit") << "25.00元" << "25.00";
    QTest::newRow("Chinese around") << "定价：人民币30.5元（含光盘）" << "30.5";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no digits") << "赠送" << "";
    QTest::newRow("not validated") << "1.2.3" << "1.2.3";
    QTest::newRow("thousands comma stops") << "CNY1,280.00" << "1";
    QTest::newRow("full-width digits are not ASCII") << "３０元" << "";
    // Blanks inside the number do not end it, unlike the commas above: the pieces join to 25.00
    // instead of stopping at 25.
    QTest::newRow("blanks skipped") << "CNY 25 . 00" << "25.00";
}

void TestPriceText::getJG()
{
    QFETCH(QString, text);
    QFETCH(QString, price);
    QCOMPARE(catalogue::getJG(text), price);
}

QTEST_GUILESS_MAIN(TestPriceText)
#include "tst_pricetext.moc"
