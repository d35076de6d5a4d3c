#include <QtTest>

#include "GridFixture.h"
#include "TestDb.h"
#include "core/Db.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/NumberFormat.h"

using namespace Qt::StringLiterals;

class TestGridFormat : public QObject
{
    Q_OBJECT
private slots:
    // The display formats the list windows use, and what each must show.
    void formats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        struct Case
        {
            double value;
            const char16_t *format;
            const char16_t *shown;
        };
        const Case cases[] = {
            { 25, u"0.00,%", u"25.00%" },
            { 0, u"0.00,%", u"0.00%" },
            { 12345.678, u"0.00,%", u"12,345.68%" },
            { 1234.5, u"￥,0.00", u"￥1,234.50" },
            { 0, u"￥,0.00", u"￥0.00" },
            { -3.5, u"￥,0.00", u"-￥3.50" },
            { 1234567.891, u"#,##0.00", u"1,234,567.89" },
            { 0.5, u"#,##0.00", u"0.50" },
            { 5, u"￥ #,##0.00", u"￥ 5.00" },
            { 999.5, u"0.00", u"999.50" },
            { 1.005, u"0.00", u"1.01" }, // as written, not as the double holds it
            { 2.675, u"0.00", u"2.68" },
            { -0.001, u"0.00", u"0.00" },
            { 4.05, u"0.0", u"4.1" },
            { 0.1, u"0.00##", u"0.10" },
            { 0.125, u"0.00##", u"0.125" },
            { 0.00005, u"0.00##", u"0.0001" },
            { 3, u"0.00##", u"3.00" },
            { 1234, u"0", u"1234" },
            { 7, u"000", u"007" },
            { 0.5, u"#.00", u".50" },
        };
        for (const Case &c : cases) {
            const QString format = QString::fromUtf16(c.format);
            QTest::addRow("%s %s", qPrintable(QString::number(c.value)), qPrintable(format))
                << c.value << format << QString::fromUtf16(c.shown);
        }
    }

    void formats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(formatNumber(value, format), shown);
        // An exact amount gives the same text (a percentage is no amount).
        if (isAmountFormat(format))
            QCOMPARE(formatNumber(Money::fromVariant(value), format), shown);
    }

    // Amounts are shown and summed as exact decimals, in the cells and in the
    // footer, whether the sum comes from the loaded rows or the database.
    void amountsInTheGridAreExactDecimals_data() { TestDb::addEngineRows(); }
    void amountsInTheGridAreExactDecimals()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        for (const QString &price : { u"1.005"_s, u"2.5"_s, u"0.1"_s, u"0.2"_s })
            Db::exec(t.db(), u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍价格\", \"藏书总量\") VALUES (?, ?, ?)"_s,
                     { u"B"_s + price, price, 25 });
        const GridColumns columns {
            GridColumn::rowNumber(),
            GridColumn::of(u"书籍价格"_s).withFormat(u"0.00"_s).withFooter(GridColumn::Footer::Sum),
            GridColumn::of(u"藏书总量"_s, u"比例"_s).withFormat(u"0.00,%"_s),
        };
        DBGridEh whole; // every row loaded: the footer sums them
        DBGridEh part; // one row loaded: the database sums
        part.queryModel()->setChunkSize(1, 1);
        for (DBGridEh *g : { &whole, &part }) {
            g->setDesignedColumns(columns);
            QVERIFY2(g->open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_s), qPrintable(g->lastError()));
            QCOMPARE(g->queryModel()->cellText(0, 1), u"1.01"_s);
            QCOMPARE(g->queryModel()->cellText(0, 2), u"25.00%"_s);
            QCOMPARE(g->footerText(1), u"3.81"_s); // 3.805, as the totals window shows it
        }
        QVERIFY(whole.queryModel()->allFetched());
        QVERIFY(!part.queryModel()->allFetched());
        QCOMPARE(whole.queryModel()->cellText(1, 1), u"2.50"_s);
    }
};

QTEST_MAIN(TestGridFormat)
#include "tst_gridformat.moc"
