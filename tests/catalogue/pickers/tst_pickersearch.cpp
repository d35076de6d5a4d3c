/*
 * Runs the SQL built by the picker search on a test database, once for each engine row set up in
 * initTestCase_data. Each test makes its own Fixture, fills a table if it needs rows, and asks
 * pickerFirstRows or pickerSearch for a query whose SQL and binds then go through Db::exec.
 * pickerSearch gives back an empty result when it refuses its input, so a test either dereferences
 * the result or checks that it is empty.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "TestDb.h"
#include "catalogue/pickers/PickerSearch.h"

using namespace catalogue;

namespace {

struct Fixture
{
    // Declared before db because members are initialised in this order and db is taken from test.
    // On destruction the order is reversed, so the handle goes before the TestDb that supplied it.
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { }
};

// 1,200 books "B0001".."B1200", inserted in reverse; every hundredth has the
// initials "ZGWX", the others "SX"; B0007 has "100%" as its remark.
void addBooks(const QSqlDatabase &db)
{
    Db::Transaction t(db);
    QSqlQuery q(db);
    QVERIFY(q.prepare(
        u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"拼音\", \"备注信息\") VALUES (?, ?, ?, ?)"_qs));
    for (int i = 1200; i >= 1; --i) {
        // Padding to four digits makes text order equal to number order: 7 gives B0007 and 1150
        // gives B1150. As the rows go in from 1200 down, B0001 can come first only if the query
        // sorts.
        q.addBindValue(u"B%1"_qs.arg(i, 4, 10, QLatin1Char('0')));
        q.addBindValue(u"书%1"_qs.arg(i));
        q.addBindValue(i % 100 == 0 ? u"ZGWX"_qs : u"SX"_qs);
        // The other remarks, 1000, hold a 0 but no percent sign, so a search for 0% would find
        // them too if the sign acted as a wildcard.
        q.addBindValue(i == 7 ? u"100%"_qs : u"1000"_qs);
        QVERIFY(q.exec());
    }
    t.commit();
}

// Keeps the order of the result, so callers can check the sorting as well as the content.
QStringList numbers(const QSqlDatabase &db, const PickerQuery &query)
{
    QStringList out;
    QSqlQuery q = Db::exec(db, query.sql, query.binds);
    while (q.next())
        out << q.value(u"书籍编号"_qs).toString();
    return out;
}

} // namespace

class TestPickerSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void firstRowsThenSearchBeyondThem()
    {
        Fixture t;
        addBooks(t.db);
        const QStringList first = numbers(t.db, pickerFirstRows(bookPickerDefinition()));
        QCOMPARE(first.size(), 1000);
        QCOMPARE(first.first(), u"B0001"_qs);
        QCOMPARE(first.last(), u"B1000"_qs);

        const auto pickerDef = bookPickerDefinition();
        // Neither the spaces round the value nor its lower case may matter, and B1150 lies beyond
        // the 1,000 rows of the first list.
        QCOMPARE(numbers(t.db, *pickerSearch(t.db, pickerDef, u"书籍编号"_qs, u"="_qs, u" b1150 "_qs)),
                 QStringList { u"B1150"_qs });
        // Lower-case zg has to match the start of ZGWX, which 1200 / 100 = 12 books carry.
        const QStringList zg
            = numbers(t.db, *pickerSearch(t.db, pickerDef, u"拼音"_qs, u"模糊匹配"_qs, u"zg"_qs));
        QCOMPARE(zg.size(), 12);
        QCOMPARE(zg.last(), u"B1200"_qs);
        // Not limited to 1,000 rows.
        QCOMPARE(numbers(t.db, *pickerSearch(t.db, pickerDef, u"拼音"_qs, u"<>"_qs, u"ZGWX"_qs)).size(),
                 1188);
        // LIKE wildcards in the value are plain characters.
        QCOMPARE(numbers(t.db, *pickerSearch(t.db, pickerDef, u"备注信息"_qs, u"模糊匹配"_qs, u"0%"_qs)),
                 QStringList { u"B0007"_qs });
    }

    void onlyTheListsFieldsAndAValueSearch_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        // A value of spaces alone counts as no value.
        QTest::newRow("spaces") << u"书籍名称"_qs << u"="_qs << u"   "_qs;
        QTest::newRow("not in the list") << u"密级"_qs << u"="_qs << u"x"_qs;
        // The quote would end a quoted SQL identifier if the name went into the statement, so the
        // whole name has to be refused.
        QTest::newRow("identifier from outside") << u"书籍名称\" OR 1=1 --"_qs << u"="_qs << u"x"_qs;
        QTest::newRow("unknown operator") << u"书籍名称"_qs << u"LIKE"_qs << u"x"_qs;
        QTest::newRow("no field") << QString() << u"="_qs << u"x"_qs;
    }
    void onlyTheListsFieldsAndAValueSearch()
    {
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        Fixture t;
        QVERIFY(!pickerSearch(t.db, bookPickerDefinition(), field, op, value));
    }

    void periodicalDefinitionSearchesItsOwnTable()
    {
        Fixture t;
        fixture::insertRow(t.db, u"期刊资料"_qs, { u"期刊编号"_qs, u"期刊名称"_qs },
                           { u"Q1"_qs, u"读者"_qs });
        fixture::insertRow(t.db, u"期刊资料"_qs, { u"期刊编号"_qs, u"期刊名称"_qs },
                           { u"Q2"_qs, u"青年文摘"_qs });
        const auto query
            = pickerSearch(t.db, periodicalPickerDefinition(), u"期刊名称"_qs, u"模糊匹配"_qs, u"文摘"_qs);
        QVERIFY(query);
        QSqlQuery q = Db::exec(t.db, query->sql, query->binds);
        QVERIFY(q.next());
        QCOMPARE(q.value(u"期刊编号"_qs).toString(), u"Q2"_qs);
        QVERIFY(!q.next());
        // A field of the book table is refused here, because the periodical definition accepts
        // just its own fields.
        QVERIFY(!pickerSearch(t.db, periodicalPickerDefinition(), u"书籍名称"_qs, u"="_qs, u"x"_qs));
    }
};

QTEST_GUILESS_MAIN(TestPickerSearch)
#include "tst_pickersearch.moc"
