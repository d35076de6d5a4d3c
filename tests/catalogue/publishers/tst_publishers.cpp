/*
 * Exercises the publisher functions on a live database: lookups by ISBN prefix or by part of a
 * name, the input check, and insert, update and delete. Each test builds its own Fixture with four
 * rows, so changes made in one test do not reach the other. publisherRows() hands back SQL with
 * its bind values, and isbns() runs that and keeps the first column, so results can be compared as
 * plain lists of keys.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "TestDb.h"
#include "catalogue/publishers/Publishers.h"

using namespace catalogue;

namespace {

struct Fixture
{
    // Must stay declared before db: members are initialised in declaration order, and db is taken
    // from test.
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db())
    {
        // Inserted out of ISBN order, so a sorted result cannot come from insertion order.
        for (const Publisher &p : { Publisher { u"7-5321"_qs, u"上海文艺出版社"_qs, u"上海"_qs },
                                    Publisher { u"7-02"_qs, u"人民文学出版社"_qs, u"北京"_qs },
                                    Publisher { u"7-5063"_qs, u"作家出版社"_qs, u"北京"_qs },
                                    Publisher { u"7-302"_qs, u"清华大学出版社"_qs, QString() } })
            insertPublisher(db, p);
    }
};

QStringList isbns(const QSqlDatabase &db, const PickerQuery &query)
{
    QStringList out;
    QSqlQuery q = Db::exec(db, query.sql, query.binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestPublishers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void filtersByPrefixOrNameInIsbnOrder()
    {
        Fixture t;
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Isbn, u"7-5"_qs, t.db)),
                 (QStringList { u"7-5063"_qs, u"7-5321"_qs }));
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Name, u"文"_qs, t.db)),
                 (QStringList { u"7-02"_qs, u"7-5321"_qs }));
        // An empty filter text matches all four rows.
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Isbn, QString(), t.db)).size(), 4);
        // Wildcards and quotes are plain text.
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Name, u"%"_qs, t.db)), QStringList());
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Name, u"' OR '1'='1"_qs, t.db)), QStringList());
    }

    void storesChecksAndDeletes()
    {
        Fixture t;
        QVERIFY_THROWS_EXCEPTION(DbError, insertPublisher(t.db, { QString(), u"无名"_qs, {} }));
        QVERIFY_THROWS_EXCEPTION(DbError, insertPublisher(t.db, { u"7-1"_qs, QString(), {} }));
        QCOMPARE(publisherInputError({ QString(), QString(), {} }), u"请输入ISBN！"_qs);
        QCOMPARE(publisherInputError({ u"7-1"_qs, QString(), {} }), u"请输入出版社名称！"_qs);
        // The key is unique.
        QVERIFY_THROWS_EXCEPTION(DbError, insertPublisher(t.db, { u"7-02"_qs, u"重复"_qs, {} }));

        // The key itself may change. After this the old key 7-302 matches no row, so the second
        // update by it has to throw.
        updatePublisher(t.db, u"7-302"_qs, { u"7-3021"_qs, u"清华大学出版社"_qs, u"北京"_qs });
        QCOMPARE(isbns(t.db, publisherRows(PublisherFilter::Isbn, u"7-30"_qs, t.db)),
                 QStringList { u"7-3021"_qs });
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 updatePublisher(t.db, u"7-302"_qs, { u"7-302"_qs, u"已无此行"_qs, {} }));

        deletePublisher(t.db, u"7-3021"_qs);
        // Four rows, with the refused inserts adding none and one deleted, leave 3.
        QCOMPARE(fixture::count(t.db, u"出版社"_qs), 3);
    }
};

QTEST_GUILESS_MAIN(TestPublishers)
#include "tst_publishers.moc"
