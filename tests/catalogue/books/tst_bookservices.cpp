/*
 * Runs the catalogue's book services against a real database and checks both what they return and
 * what they leave in the tables. Tests that need data build their own Fixture, add books through
 * the helpers in the books namespace, call a service and then read the rows back with plain SQL.
 * The paging, search and totals tests share the ListFilter and KeysetPager types; the storing and
 * deleting tests also check that a failed call changes nothing. The ISBN key, copy plan and lent
 * rules are tested as pure functions, without a database.
 */
#include <QSqlRecord>
#include <QtTest>

#include "BookFixture.h"
#include "TestDb.h"
#include "catalogue/books/BookList.h"
#include "catalogue/books/BookLookups.h"
#include "catalogue/books/BookWriteOff.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/CopyOptions.h"
#include "catalogue/items/PagedList.h"

using namespace catalogue;

namespace {

// The member order matters: db is initialised from test, so test must be declared first.
// Destruction runs in reverse, so the connection handle goes before the database object it came
// from.
struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { }
};

// Keeps the ids in the order the query delivers them, so comparing two of these lists checks the
// sort order as well as the set of rows.
QList<qint64> idsOfPage(const QSqlDatabase &db, const BoundSql &page)
{
    QSqlQuery q = Db::exec(db, page.sql, page.binds);
    QList<qint64> ids;
    while (q.next())
        ids.append(q.value(QStringLiteral("ID")).toLongLong());
    return ids;
}

// The keys are column names, and the write-off test looks up each of them but 选中 in the copied
// row. Values are of mixed types on purpose: numbers given as text, real integers, a date and
// picture bytes each take their own path through that comparison.
QVariantMap fullBook()
{
    return { { u"书籍编号"_qs, u"A001"_qs },
             { u"书籍名称"_qs, u"平凡的世界"_qs },
             { u"标准ISBN"_qs, u"9787530212004"_qs },
             { u"作者信息"_qs, u"路遥"_qs },
             { u"书籍价格"_qs, u"64.5"_qs },
             { u"中图分类"_qs, u"I247"_qs },
             { u"当前本数"_qs, u"上册"_qs },
             { u"分类名称"_qs, u"小说"_qs },
             { u"出版社名"_qs, u"北京十月文艺出版社"_qs },
             { u"出版地点"_qs, u"北京"_qs },
             { u"出版日期"_qs, u"2012.3"_qs },
             { u"书籍页码"_qs, u"1200"_qs },
             { u"藏书总量"_qs, 3 },
             { u"馆内剩余"_qs, 2 },
             { u"存放位置"_qs, u"二楼"_qs },
             { u"书籍开本"_qs, u"32开"_qs },
             { u"所属语种"_qs, u"中文"_qs },
             { u"配送物品"_qs, u"光盘"_qs },
             { u"书籍版次"_qs, u"2"_qs },
             { u"所属丛书"_qs, u"茅盾文学奖"_qs },
             { u"印刷版面"_qs, u"横排"_qs },
             { u"入库时间"_qs, QDate(2024, 3, 1) },
             { u"备注信息"_qs, u"备注"_qs },
             { u"在馆状态"_qs, u"借出"_qs },
             { u"书籍流水"_qs, u"L1"_qs },
             { u"借出次数"_qs, 7 },
             { u"内容简介"_qs, u"简介"_qs },
             { u"图片"_qs, u"a.jpg"_qs },
             { u"密级"_qs, u"公开"_qs },
             { u"索书号"_qs, u"I247/3"_qs },
             { u"种次号"_qs, u"3"_qs },
             { u"拼音"_qs, u"PFDSJ"_qs },
             { u"选中"_qs, true },
             { u"馆藏地"_qs, u"总馆"_qs },
             { u"bookimage"_qs, books::pngPicture() },
             { u"收藏次数"_qs, 4 },
             { u"类型"_qs, u"文学"_qs },
             { u"年龄"_qs, u"成人"_qs } };
}

} // namespace

// Qt Test calls the private slots in the order of declaration. A slot ending in _data only
// supplies rows for the slot of the same name without the ending.
class TestBookServices : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: Qt Test runs every test function once for each of them, and
    // combines them with a function's own rows where it has some.
    void initTestCase_data() { TestDb::addEngineRows(); }

    // Keyset pages equal the slices of the filtered rows in key order, with
    // gaps in the keys and a filter that carries values.
    void pagesAreSlicesOfTheFilter()
    {
        Fixture f;
        const QList<qint64> ids = books::addNumberedBooks(f.db, 40);
        // Removes the ids at positions 0, 7, 14, 21, 28 and 35, which leaves 34 books. A pager
        // that worked out key ranges from page numbers would now return short or shifted pages.
        for (int i = 0; i < 40; i += 7) // gaps in the keys
            Db::exec(f.db, u"DELETE FROM \"书籍资料\" WHERE \"ID\" = ?"_qs, { ids.at(i) });
        const KeysetPager pager(bookTable());
        struct Case
        {
            ListFilter filter;
            int pageSize;
        };
        // The last filter binds two values, so it also checks that andAlso keeps the values in the
        // order of their placeholders. A swap would look for the title in the class column.
        const QList<Case> cases = {
            { {}, 10 },
            { {}, 7 },
            { ListFilter::of(u"\"中图分类\" = ?"_qs, { u"TP31"_qs }), 4 },
            { ListFilter::of(u"\"中图分类\" = ?"_qs, { u"TP31"_qs })
                  .andAlso(u"\"书籍名称\" <> ?"_qs, { u"书4"_qs }),
              3 },
        };
        for (const Case &c : cases) {
            // The unpaged list ordered by ID is the reference; the count and each page are checked
            // against it.
            const QList<qint64> all = idsOfPage(f.db, pager.allRows(c.filter, u"\"ID\""_qs));
            const qint64 total
                = Db::scalar(f.db, pager.countQuery(c.filter).sql, c.filter.binds).toLongLong();
            QCOMPARE(total, all.size());
            const int pages = KeysetPager::pageCount(total, c.pageSize);
            // Rounds up, so a partly filled last page counts: 34 rows at 10 a page give (34 + 9) /
            // 10 = 4 pages.
            QCOMPARE(pages, int((all.size() + c.pageSize - 1) / c.pageSize));
            // Page numbers start at 1. For 34 rows at 10 a page, page 4 is compared with mid(30,
            // 10), which stops at the end of the list and yields the last 4 ids.
            for (int p = 1; p <= pages; ++p)
                QCOMPARE(idsOfPage(f.db, pager.pageQuery(c.filter, p, c.pageSize)),
                         all.mid((p - 1) * c.pageSize, c.pageSize));
        }
        // The edges of the rounding: no rows means no page at all, a full page does not open
        // another, and one row more does.
        QCOMPARE(KeysetPager::pageCount(0, 10), 0);
        QCOMPARE(KeysetPager::pageCount(10, 10), 1);
        QCOMPARE(KeysetPager::pageCount(11, 10), 2);
    }

    void quickSearchFindsPartsAndIgnoresCase()
    {
        Fixture f;
        // The three books differ in the case of the number, in hyphens within the ISBN and in a
        // literal percent sign, so each count below can single out what it needs.
        books::addBook(f.db, { { u"书籍编号"_qs, u"x-1"_qs }, { u"标准ISBN"_qs, u"978-7-302-1"_qs } });
        books::addBook(f.db, { { u"书籍编号"_qs, u"X-2"_qs }, { u"标准ISBN"_qs, u"9787302123456"_qs } });
        books::addBook(f.db, { { u"书籍编号"_qs, u"50%"_qs }, { u"标准ISBN"_qs, u"7505312345"_qs } });
        const KeysetPager pager(bookTable());
        auto count = [&](const QString &column, const QString &text, bool fuzzy) {
            const ListFilter filter = quickSearchFilter(Dialect::quote(column), text, fuzzy);
            return Db::scalar(f.db, pager.countQuery(filter).sql, filter.binds).toInt();
        };
        // Hyphens are not ignored: 7302 is found in 9787302123456 but not in 978-7-302-1, while
        // 302 is found in both.
        QCOMPARE(count(u"标准ISBN"_qs, u"7302"_qs, true), 1);
        QCOMPARE(count(u"标准ISBN"_qs, u"302"_qs, true), 2);
        // With fuzzy off the whole value must match, though still without regard to case: X-1
        // finds x-1, but x alone finds nothing.
        QCOMPARE(count(u"书籍编号"_qs, u"X-1"_qs, false), 1);
        QCOMPARE(count(u"书籍编号"_qs, u"x"_qs, false), 0);
        QCOMPARE(count(u"书籍编号"_qs, u"x"_qs, true), 2);
        QCOMPARE(count(u"书籍编号"_qs, u"%"_qs, true), 1); // a wildcard typed is a character
    }

    void totalsFollowTheModeAndTheSwitch()
    {
        Fixture f;
        // A grouping is written as column names in brackets, separated by commas; books that agree
        // in all of these columns count as one kind.
        const QString kinds = u"[书籍名称],[标准ISBN]"_qs;
        auto add
            = [&](const QString &title, const QString &status, int total, int remaining, const char *price) {
                  books::addBook(f.db,
                                 { { u"书籍名称"_qs, title },
                                   { u"标准ISBN"_qs, u"1"_qs },
                                   { u"在馆状态"_qs, status },
                                   { u"藏书总量"_qs, total },
                                   { u"馆内剩余"_qs, remaining },
                                   { u"书籍价格"_qs, QString::fromLatin1(price) } });
              };
        // All three books share the ISBN 1, so only the title separates the kinds. Status and
        // remaining copies disagree on purpose, which makes the two counting modes give different
        // figures.
        add(u"甲"_qs, u"在馆"_qs, 3, 2, "10.5");
        add(u"甲"_qs, u"借出"_qs, 1, 0, "20");
        add(u"乙"_qs, u"不可借"_qs, 2, 2, "1000");

        // Rows, copies, lent, remaining, kinds and the price, as the window shows them.
        auto figures = [](const BookTotals &t) {
            return QStringList { QString::number(t.rows), t.copies.toString(), t.lent.toString(),
                                 t.remaining.toString(), t.kinds.toString(), priceTotalText(t.price) };
        };
        // Mode 1 counts lent and remaining by status, one row each here, and the 不可借 row enters
        // neither. The price is weighted by copies: 3 × 10.5 + 1 × 20 + 2 × 1000 = 2051.50.
        QCOMPARE(figures(bookTotals(f.db, {}, true, 1, kinds)),
                 QStringList({ u"3"_qs, u"6"_qs, u"1"_qs, u"1"_qs, u"2"_qs, u"￥ 2,051.50"_qs }));

        // Numbers, NULLs (one group) and the engine's statistics change no count.
        if (Dialect::of(f.db).isPostgres())
            Db::exec(f.db, u"ANALYZE \"书籍资料\""_qs);
        // The author is NULL in all rows, yet no row drops out of the count: the price and title
        // still form three groups. In the next check NULL and the shared ISBN form just one.
        QCOMPARE(bookTotals(f.db, {}, true, 1, u"[书籍价格],[书籍名称],[作者信息]"_qs).kinds.toInt(), 3);
        QCOMPARE(bookTotals(f.db, {}, true, 1, u"[作者信息],[标准ISBN]"_qs).kinds.toInt(), 1);
        QCOMPARE(bookTotals(f.db, {}, true, 1, kinds).kinds.toInt(), 2);

        // Mode 0 counts copies instead of statuses: lent is total minus remaining, 1 + 1 + 0 = 2,
        // and remaining is 2 + 0 + 2 = 4. Together they make up the 6 copies.
        BookTotals counts = bookTotals(f.db, {}, true, 0, kinds);
        QCOMPARE(counts.lent.toInt(), 2);
        QCOMPARE(counts.remaining.toInt(), 4);

        // A filter reads its rows once for every figure: one that keeps every
        // row gives the whole table's, one that keeps a title its own.
        const ListFilter every = ListFilter::of(u"\"ID\" > ?"_qs, { 0 });
        // Both modes are compared, as each derives lent and remaining in its own way, and the
        // filtered figures must agree with the unfiltered ones in both.
        for (int oneToOne : { 0, 1 })
            QCOMPARE(figures(bookTotals(f.db, every, true, oneToOne, kinds)),
                     figures(bookTotals(f.db, {}, true, oneToOne, kinds)));
        // The two books titled 甲 hold 3 + 1 copies, of which 2 remain, and cost 3 × 10.5 + 20 =
        // 51.50. They share title and ISBN, hence one kind.
        QCOMPARE(figures(bookTotals(f.db, ListFilter::of(u"\"书籍名称\" = ?"_qs, { u"甲"_qs }), true, 0, kinds)),
                 QStringList({ u"2"_qs, u"4"_qs, u"2"_qs, u"2"_qs, u"1"_qs, u"￥ 51.50"_qs }));

        // Nothing matches: counts blank, the price 0.
        const ListFilter none = ListFilter::of(u"\"书籍名称\" = ?"_qs, { u"丙"_qs });
        BookTotals empty = bookTotals(f.db, none, true, 0, kinds);
        QCOMPARE(empty.rows, 0);
        // The sums are null rather than 0 when no row matches, so callers must tell null from a
        // real zero; only the row count is a plain number.
        QVERIFY(empty.lent.isNull() && empty.remaining.isNull() && empty.copies.isNull());
        QCOMPARE(priceTotalText(empty.price), u"￥ 0.00"_qs);

        // A grouping with a column the table lacks is refused before it runs.
        BookTotals bad = bookTotals(f.db, {}, true, 1, u"[书籍名称],[不存在]"_qs);
        // A bad grouping costs only the kinds figure: the row count is still delivered, and the
        // error text names the column at fault.
        QCOMPARE(bad.rows, 3);
        QVERIFY(bad.kinds.isNull());
        QVERIFY(bad.kindError.contains(u"不存在"_qs));

        // With the third argument false the rows are still counted but the copies stay null, so a
        // null figure can also mean that it was not asked for.
        BookTotals light
            = bookTotals(f.db, ListFilter::of(u"\"书籍名称\" = ?"_qs, { u"甲"_qs }), false, 1, kinds);
        QCOMPARE(light.rows, 2);
        QVERIFY(light.copies.isNull());
    }

    // PostgreSQL counts the titles from an index that leaves out rows too
    // long for its entries; they are counted all the same, also where one
    // title's copies lie on both sides of that limit.
    void titlesCountedAcrossTheIndexLimit()
    {
        Fixture f;
        QString longText; // 9,000 bytes that do not compress
        // 7919 shares no factor with 20000, so the 3,000 characters are all different and give
        // compression no repeats. Each takes three bytes in UTF-8.
        for (int i = 0; i < 3000; ++i)
            longText += QChar(char16_t(u'一' + (i * 7919) % 20000));
        auto add = [&](const QString &title, const QString &className) {
            books::addBook(f.db, { { u"书籍名称"_qs, title }, { u"分类名称"_qs, className } });
        };
        add(u"甲"_qs, u"文学"_qs);
        add(u"甲"_qs, longText); // the same title, left out of the index
        add(longText, u"文学"_qs);
        add(longText, u"文学"_qs);
        add(u"乙"_qs, QString());
        // The books get no ISBN, author or publisher, so the first three groupings come down to
        // the title: 甲, the long text and 乙. Adding 分类名称 splits 甲 into two kinds, while the two
        // equal long titles stay one, which makes 4.
        const QList<QPair<QString, int>> cases = {
            { u"[书籍名称],[标准ISBN],[作者信息],[出版社名]"_qs, 3 },
            { u"[书籍名称]"_qs, 3 },
            { u"[标准ISBN],[书籍名称]"_qs, 3 },
            { u"[书籍名称],[标准ISBN],[作者信息],[出版社名],[中图分类],[分类名称]"_qs, 4 },
        };
        for (const auto &[kinds, expected] : cases)
            QVERIFY2(bookTotals(f.db, {}, true, 1, kinds).kinds.toInt() == expected, qPrintable(kinds));
    }

    void lentDependsOnTheSwitch()
    {
        // The first argument picks the rule. With 1 only the status decides and the copy counts
        // are ignored; with 0 the status is ignored and a book is lent when fewer copies remain
        // than it has, as 2 of 3.
        QVERIFY(bookIsLent(1, u"借出"_qs, 1, 1));
        QVERIFY(bookIsLent(1, u"不可借"_qs, 1, 1));
        QVERIFY(!bookIsLent(1, u"在馆"_qs, 0, 3));
        QVERIFY(bookIsLent(0, u"在馆"_qs, 2, 3));
        QVERIFY(!bookIsLent(0, u"借出"_qs, 3, 3));
    }

    // Every column but ID and 选中 is copied, the picture included, with the
    // date, the reason and the operator.
    void deleteCopiesEveryColumnIntoTheWriteOffs()
    {
        Fixture f;
        const QVariantMap book = fullBook();
        const qint64 id = books::addBook(f.db, book);
        // A second book that is not in the list shows that the delete keeps to the ids it is
        // given.
        const qint64 other = books::addBook(f.db, { { u"书籍编号"_qs, u"A002"_qs } });
        deleteBooksWithWriteOff(f.db, { id }, u"管理员甲"_qs, QDate(2024, 5, 6), true);
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 1);
        QVERIFY(readBook(f.db, other).size() > 0);

        QSqlQuery q = Db::exec(f.db, u"SELECT * FROM \"书籍注销\""_qs);
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        for (auto it = book.cbegin(); it != book.cend(); ++it) {
            if (it.key() == u"选中"_qs)
                continue;
            const QVariant v = r.value(it.key());
            // The engines may hand a value back in another type than it was stored in. Bytes are
            // compared as they are, and dates by their first ten characters, which drops any time
            // part. Text that reads as a non-zero number is compared as a number, so 64.50 equals
            // 64.5; the rest is compared as text.
            if (it.value().typeId() == QMetaType::QByteArray)
                QCOMPARE(v.toByteArray(), it.value().toByteArray());
            else if (it.value().typeId() == QMetaType::QDate)
                QCOMPARE(v.toString().left(10), it.value().toDate().toString(Qt::ISODate));
            else
                QCOMPARE(v.toDouble() != 0 ? QString::number(v.toDouble()) : v.toString(),
                         it.value().toDouble() != 0 ? QString::number(it.value().toDouble())
                                                    : it.value().toString());
        }
        QCOMPARE(r.value(u"注销原因"_qs).toString(), u"书库中删除"_qs);
        QCOMPARE(r.value(u"操作员"_qs).toString(), u"管理员甲"_qs);
        QCOMPARE(r.value(u"注销日期"_qs).toString().left(10), u"2024-05-06"_qs);
        // 备注 is a column of the write-off itself, not the book's 备注信息, so it stays NULL although
        // the book has a remark.
        QVERIFY(r.value(u"备注"_qs).isNull());
        QVERIFY(!q.next());
    }

    // A failure anywhere in a batch leaves neither a write-off row nor a deleted book.
    void failingDeleteLeavesEverything()
    {
        Fixture f;
        const QList<qint64> ids = books::addNumberedBooks(f.db, 4);
        books::failDeleteOf(f.db, u"B03"_qs);
        int progress = 0;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 deleteBooksWithWriteOff(f.db, ids, u"op"_qs, QDate(2024, 1, 1), true,
                                                         [&progress](int done) { progress = done; }));
        // The callback had already reported all 4 books when the batch failed, so progress says
        // nothing about what is stored; only a normal return does.
        QCOMPARE(progress, 4);
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 4);
        QCOMPARE(fixture::count(f.db, u"书籍注销"_qs), 0);

        // A book that is gone already fails the batch too.
        QVERIFY_THROWS_EXCEPTION(
            DbError, deleteBooksWithWriteOff(f.db, { ids.at(0), 999999 }, u"op"_qs, QDate(2024, 1, 1), true));
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 4);
        QCOMPARE(fixture::count(f.db, u"书籍注销"_qs), 0);

        // The first of these books was in both failed batches. That it can be deleted now shows
        // that the rollbacks left it and the connection usable.
        deleteBooksWithWriteOff(f.db, { ids.at(0), ids.at(1) }, u"op"_qs, QDate(2024, 1, 1), true);
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 2);
        QCOMPARE(fixture::count(f.db, u"书籍注销"_qs), 2);
    }

    void writeOffTableMustHoldEveryColumn()
    {
        Fixture f;
        const qint64 id = books::addBook(f.db, { { u"书籍编号"_qs, u"A1"_qs } });
        // The column is added to the book table only, so the write-off table has no place for its
        // values and the delete must refuse instead of losing them.
        books::execRaw(f.db, u"ALTER TABLE \"书籍资料\" ADD COLUMN \"新列\" TEXT"_qs);
        // Caught by hand because the message is checked too: it has to name the column that the
        // write-off table lacks.
        try {
            deleteBooksWithWriteOff(f.db, { id }, u"op"_qs, QDate(2024, 1, 1), true);
            QFAIL("the delete ran");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u"新列"_qs));
        }
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 1);
    }

    void marks()
    {
        Fixture f;
        const QList<qint64> ids = books::addNumberedBooks(f.db, 5);
        QCOMPARE(markedBookCount(f.db), 0);
        // The ids are bound in descending order, but markedBookIds must return them ascending.
        Db::exec(f.db, u"UPDATE \"书籍资料\" SET \"选中\" = ? WHERE \"ID\" IN (?, ?)"_qs,
                 { true, ids.at(3), ids.at(1) });
        QCOMPARE(markedBookIds(f.db), (QList<qint64> { ids.at(1), ids.at(3) }));
        markAllBooks(f.db);
        QCOMPARE(markedBookCount(f.db), 5);
        unmarkAllBooks(f.db);
        QCOMPARE(markedBookCount(f.db), 0);
    }

    void batchRepairs()
    {
        Fixture f;
        const qint64 a = books::addBook(
            f.db, { { u"书籍名称"_qs, u" 中国文学 "_qs }, { u"标准ISBN"_qs, u"7-5053-1234-5"_qs } });
        const qint64 b = books::addBook(f.db,
                                        { { u"书籍名称"_qs, u"abc"_qs },
                                          { u"拼音"_qs, u"abc"_qs },
                                          { u"标准ISBN"_qs, u"978-7-5053-1234"_qs } }); // 15 characters
        const qint64 c = books::addBook(f.db,
                                        { { u"书籍名称"_qs, u""_qs },
                                          { u"拼音"_qs, u"旧"_qs },
                                          { u"标准ISBN"_qs, u"978-7-302-12345-6"_qs } });
        int total = 0;
        int last = 0;
        // The return value counts the rows changed, the callbacks the rows visited. All 3 books
        // are visited, but only the first gets new initials: the second has them already and the
        // third has no title.
        QCOMPARE(fillTitleInitials(
                     f.db, [&total](int n) { total = n; }, [&last](int i) { last = i; }),
                 1);
        QCOMPARE(total, 3);
        QCOMPARE(last, 3);
        auto value = [&](qint64 id, const QString &column) {
            return books::valueOf(f.db, u"书籍资料"_qs, column, u"\"ID\" = ?"_qs, { id }).toString();
        };
        QCOMPARE(value(a, u"拼音"_qs), u"ZGWX"_qs);
        QCOMPARE(value(b, u"拼音"_qs), u"abc"_qs);
        QCOMPARE(value(c, u"拼音"_qs), u"旧"_qs); // an empty title keeps its initials

        // The first ISBN has ten digits, so it gains the prefix 978 and a new check digit, 0 in
        // place of 5. The third already has thirteen digits and only loses its hyphens, its last
        // digit staying as typed. The second has eleven digits, fits neither form and is left
        // alone.
        QCOMPARE(normalizeAllIsbns(f.db), 2);
        QCOMPARE(value(a, u"标准ISBN"_qs), u"9787505312340"_qs);
        QCOMPARE(value(b, u"标准ISBN"_qs), u"978-7-5053-1234"_qs);
        QCOMPARE(value(c, u"标准ISBN"_qs), u"9787302123456"_qs);
    }

    // A new book and its further rows: consecutive numbers, the counter once
    // per row, all in one transaction.
    void newBooksStoreWithTheirNumbers()
    {
        Fixture f;
        // The width of 5 includes the prefix, so the counter value 7 gives B0007.
        fixture::setSystemInfo(f.db, { u"编号宽度"_qs, u"前置字符"_qs, u"编号值"_qs }, { 5, u"B"_qs, 7 });
        QVariantMap v = newBookPresets(QDate(2024, 2, 3));
        v.insert(u"书籍编号"_qs, u"B0007"_qs);
        v.insert(u"书籍名称"_qs, u"三体"_qs);
        // An empty price must be stored as NULL, and the key after the title that matches no
        // column must be dropped without failing the save; both are inserted here to check that.
        v.insert(u"书籍价格"_qs, u""_qs);
        v.insert(u"不存在的列"_qs, u"x"_qs);
        v.insert(u"索书号"_qs, u"I247/5"_qs);
        const CopyPlan plan
            = copyPlan(CopyOption::Volumes, 3, u"卷"_qs, u"I247"_qs, u"5"_qs, u"I247/5"_qs, true);
        // The plan's values for the first book have to be merged before storing, since
        // storeNewBooks takes only the further rows from the plan. Without this the first book
        // would lack its label 第1卷.
        for (auto it = plan.first.cbegin(); it != plan.first.cend(); ++it)
            v.insert(it.key(), it.value());
        const QList<qint64> ids = BookStore::storeNewBooks(f.db, v, plan.further);
        QCOMPARE(ids.size(), 3);
        // Three books were stored, so the counter moves from 7 to 10, the next free number.
        QCOMPARE(books::bookNumberValue(f.db), 10);
        QStringList got;
        for (qint64 id : ids) {
            const QVariantMap row = readBook(f.db, id);
            got << row.value(u"书籍编号"_qs).toString() + u' ' + row.value(u"当前本数"_qs).toString() + u' '
                    + row.value(u"索书号"_qs).toString();
            QCOMPARE(row.value(u"入库时间"_qs).toDate(), QDate(2024, 2, 3));
            QVERIFY(row.value(u"书籍价格"_qs).isNull());
        }
        QCOMPARE(
            got,
            (QStringList { u"B0007 第1卷 I247/5"_qs, u"B0008 第2卷 I247/6"_qs, u"B0009 第3卷 I247/7"_qs }));

        // A typed number that is taken: nothing stored, the counter unmoved.
        QVERIFY_THROWS_EXCEPTION(DuplicateNumberError, BookStore::storeNewBooks(f.db, v, {}));
        QCOMPARE(books::bookNumberValue(f.db), 10);
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 3);

        // A further row that fails rolls back the whole save.
        books::failInsertOf(f.db, u"坏书"_qs);
        v.insert(u"书籍编号"_qs, u"B0010"_qs);
        v.insert(u"书籍名称"_qs, u"好书"_qs);
        // The empty row before this one takes its values from the main book and can be stored, so
        // the failure comes after rows have been written and there is something to roll back.
        BookStore::ExtraRow bad;
        bad.values.insert(u"书籍名称"_qs, u"坏书"_qs);
        QVERIFY_THROWS_EXCEPTION(DbError, BookStore::storeNewBooks(f.db, v, { BookStore::ExtraRow {}, bad }));
        QCOMPARE(books::bookNumberValue(f.db), 10);
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 3);

        // A price that is not a number is the database's refusal.
        v.insert(u"书籍名称"_qs, u"好书"_qs);
        // The number B0010 is still free after the rollback, so the price alone can make this save
        // fail.
        v.insert(u"书籍价格"_qs, u"二十元"_qs);
        QVERIFY_THROWS_EXCEPTION(DbError, BookStore::storeNewBooks(f.db, v, {}));
        QCOMPARE(fixture::count(f.db, u"书籍资料"_qs), 3);
    }

    void editStoresOnlyWhatChanged()
    {
        Fixture f;
        const qint64 id = books::addBook(f.db,
                                         { { u"书籍编号"_qs, u"A1"_qs },
                                           { u"书籍名称"_qs, u"旧名"_qs },
                                           { u"借出次数"_qs, 2 },
                                           { u"书籍价格"_qs, 12.5 },
                                           { u"入库时间"_qs, QDate(2020, 1, 1) } });
        books::addBook(f.db, { { u"书籍编号"_qs, u"A2"_qs } });
        ItemRecord r;
        r.beginEdit(f.db, id);
        QCOMPARE(r.state(), ItemRecord::State::Edit);
        // The dialog hands back texts; equal values are no change.
        r.setValue(u"书籍价格"_qs, r.value(u"书籍价格"_qs).toString());
        r.setValue(u"入库时间"_qs, QDate(2020, 1, 1));
        // The remark is NULL in the database; an empty text from the dialog counts as equal to it
        // and must not show up as a change.
        r.setValue(u"备注信息"_qs, u""_qs);
        r.setValue(u"书籍名称"_qs, u"新名"_qs);
        QCOMPARE(r.changes().keys(), QStringList { u"书籍名称"_qs });
        // A desk lends the book meanwhile: the edit must not undo it.
        Db::exec(f.db, u"UPDATE \"书籍资料\" SET \"借出次数\" = 3 WHERE \"ID\" = ?"_qs, { id });
        // Passing just the changed columns is what protects the loan count: the record still holds
        // the 2 it read, and writing the whole row would overwrite the 3.
        BookStore::storeEditedBook(f.db, id, r.changes());
        QCOMPARE(books::valueOf(f.db, u"书籍资料"_qs, u"书籍名称"_qs, u"\"ID\" = ?"_qs, { id }).toString(),
                 u"新名"_qs);
        QCOMPARE(books::valueOf(f.db, u"书籍资料"_qs, u"借出次数"_qs, u"\"ID\" = ?"_qs, { id }).toInt(), 3);

        // Number clashes are found without regard to case, so a2 collides with the other book's
        // A2.
        QVERIFY_THROWS_EXCEPTION(DuplicateNumberError,
                                 BookStore::storeEditedBook(f.db, id, { { u"书籍编号"_qs, u"a2"_qs } }));
        BookStore::storeEditedBook(f.db, id,
                                   { { u"书籍编号"_qs, u"a1"_qs } }); // its own number in another case
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 BookStore::storeEditedBook(f.db, 999999, { { u"书籍名称"_qs, u"x"_qs } }));
    }

    void publisherKeyOfIsbn_data()
    {
        QTest::addColumn<QString>("isbn");
        QTest::addColumn<QString>("key"); // "-" for no look-up
        // The length of the publisher code follows from the digits after 9787, or after 7 in a
        // ten-digit ISBN: 02 has two, 302 three, 5053 four and 80000 five.
        QTest::newRow("13, code 302") << u"9787302123456"_qs << u"7-302"_qs;
        QTest::newRow("13, code 02") << u"9787020123456"_qs << u"7-02"_qs;
        QTest::newRow("13, code 5053") << u"9787505312343"_qs << u"7-5053"_qs;
        QTest::newRow("13, code 80000") << u"9787800001234"_qs << u"7-80000"_qs;
        // A leading 4 yields a key with an empty code. That differs from no look-up, which needs
        // an empty optional.
        QTest::newRow("13, digit 4") << u"9787402123456"_qs << u"7-"_qs;
        QTest::newRow("10, code 5053") << u"7505312345"_qs << u"7-5053"_qs;
        QTest::newRow("10, code 302") << u"7302123456"_qs << u"7-302"_qs;
        QTest::newRow("12 characters") << u"978730212345"_qs << u"-"_qs;
        QTest::newRow("hyphens, 17") << u"978-7-302-12345-6"_qs << u"-"_qs;
        QTest::newRow("empty") << QString() << u"-"_qs;
    }
    void publisherKeyOfIsbn()
    {
        QFETCH(QString, isbn);
        QFETCH(QString, key);
        // The namespace is needed: inside the class the plain name would find this test slot
        // instead of the function under test.
        const std::optional<QString> got = catalogue::publisherKeyOfIsbn(isbn);
        QCOMPARE(got.value_or(u"-"_qs), key);
    }

    void classLookupFallsBackToTheClassificationList()
    {
        Fixture f;
        fixture::clearClasses(f.db);
        fixture::addClass(f.db, u"图书类型"_qs, 1, 0, u"TP3"_qs, u"计算技术"_qs);
        // Both sources are emptied first, so that only the rows added here can answer. TP3 then
        // stands in both under different names, which shows which one wins.
        Db::exec(f.db, u"DELETE FROM \"ztfl\""_qs);
        fixture::insertRow(f.db, u"ztfl"_qs, { u"ztcode"_qs, u"ztname"_qs }, { u"I247"_qs, u"新体小说"_qs });
        fixture::insertRow(f.db, u"ztfl"_qs, { u"ztcode"_qs, u"ztname"_qs },
                           { u"TP3"_qs, u"列表里的名字"_qs });
        auto text = [&](const QString &code) {
            const std::optional<ClassMatch> m = lookupClass(f.db, code);
            return m ? m->code + u'*' + m->name : QString();
        };
        QCOMPARE(text(u"TP3"_qs), u"TP3*计算技术"_qs);
        // The match ignores case, and the code comes back as stored, not as typed.
        QCOMPARE(text(u"tp3"_qs), u"TP3*计算技术"_qs);
        QCOMPARE(text(u"I247"_qs), u"I247*新体小说"_qs);
        QCOMPARE(text(u"X9"_qs), QString());
    }

    void copyPlans_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<QString>("ssh");
        QTest::addColumn<QStringList>("rows"); // 当前本数 种次号 索书号 of the further rows
        QTest::addColumn<QString>("firstVolume");
        QTest::newRow("none") << int(CopyOption::None) << 5 << true << u"4"_qs << QStringList() << QString();
        QTest::newRow("copy book") << int(CopyOption::CopyBook) << 5 << true << u"4"_qs << QStringList()
                                   << QString();
        // The count includes the first book, so 3 copies make 2 further rows.
        QTest::newRow("copies, same") << int(CopyOption::Copies) << 3 << false << u"4"_qs
                                      << QStringList { u"- 4 I/4"_qs, u"- 4 I/4"_qs } << QString();
        QTest::newRow("copies, increment")
            << int(CopyOption::Copies) << 2 << true << u"4"_qs << QStringList { u"- 5 I/5"_qs } << QString();
        // A number that cannot be read as an integer is not counted up, and the call number then
        // stays as it was too.
        QTest::newRow("increment, ssh not a number") << int(CopyOption::Copies) << 2 << true << u"4a"_qs
                                                     << QStringList { u"- 4a I/4"_qs } << QString();
        QTest::newRow("volumes") << int(CopyOption::Volumes) << 2 << false << u"4"_qs
                                 << QStringList { u"第2集 4 I/4"_qs } << u"第1集"_qs;
        // The fixed sets ignore the count: 9 is passed here, yet two parts give one further row
        // and three parts give two.
        QTest::newRow("two parts") << int(CopyOption::TwoParts) << 9 << false << u"4"_qs
                                   << QStringList { u"下册 4 I/4"_qs } << u"上册"_qs;
        QTest::newRow("three parts") << int(CopyOption::ThreeParts) << 9 << true << u"4"_qs
                                     << QStringList { u"中册 5 I/5"_qs, u"下册 6 I/6"_qs } << u"上册"_qs;
    }
    void copyPlans()
    {
        QFETCH(int, option);
        QFETCH(int, count);
        QFETCH(bool, increment);
        QFETCH(QString, ssh);
        QFETCH(QStringList, rows);
        QFETCH(QString, firstVolume);
        const CopyPlan plan
            = copyPlan(CopyOption(option), count, u"集"_qs, u"I"_qs, ssh, u"I/4"_qs, increment);
        QStringList got;
        // The dash stands for a plan without a volume key, which keeps plain copies apart from a
        // row whose volume is set but empty.
        for (const BookStore::ExtraRow &r : plan.further)
            got << r.values.value(u"当前本数"_qs, u"-"_qs).toString() + u' '
                    + r.values.value(u"种次号"_qs).toString() + u' '
                    + r.values.value(u"索书号"_qs).toString();
        QCOMPARE(got, rows);
        QCOMPARE(plan.first.value(u"当前本数"_qs).toString(), firstVolume);
    }
};

// Guiless means a QCoreApplication, so the tests run without a display. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBookServices)
#include "tst_bookservices.moc"
