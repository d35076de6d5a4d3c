#include <QtTest>

#include "FullDisk.h"
#include "GridFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "Waits.h"
#include "core/Db.h"
#include "core/Home.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridLayout.h"
#include "core/grid/GridSort.h"
#include "core/grid/Tfmselectitem.h"

#include <QCollator>
#include <QHeaderView>
#include <QSignalSpy>
#include <QToolTip>
#include <QTreeWidget>

namespace {

GridColumns bookColumns()
{
    return { GridColumn::rowNumber(),
             GridColumn::of(u"选中"_qs, u"选中"_qs, 40),
             GridColumn::of(u"在馆状态"_qs),
             GridColumn::of(u"书籍编号"_qs).withFooter(GridColumn::Footer::Text, u"本页合计"_qs),
             GridColumn::of(u"书籍名称"_qs, QString(), 160).withFooter(GridColumn::Footer::Count),
             GridColumn::of(u"书籍价格"_qs).withFormat(u"￥,0.00"_qs).withFooter(GridColumn::Footer::Sum),
             GridColumn::of(u"馆内剩余"_qs).withFooter(GridColumn::Footer::Sum),
             GridColumn::of(u"出版社名"_qs) };
}

const QString kAll = u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\""_qs;

int columnOf(DBGridEh &grid, const QString &field)
{
    const GridColumns cols = grid.columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (cols.at(c).field == field)
            return c;
    }
    return -1;
}

QStringList columnTexts(DBGridEh &grid, const QString &field)
{
    QStringList out;
    const int c = columnOf(grid, field);
    for (int r = 0; r < grid.loadedRows(); ++r)
        out.append(grid.queryModel()->cellText(r, c));
    return out;
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void fetchesInChunksAndFootersCoverTheWholeResult()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 1000);
        DBGridEh grid;
        grid.queryModel()->setChunkSize(50, 100);
        grid.setDesignedColumns(bookColumns());
        QVERIFY2(grid.open(t.db(), kAll), qPrintable(grid.lastError()));
        QCOMPARE(grid.loadedRows(), 50);
        QVERIFY(grid.queryModel()->canFetchMore({}));
        // Sums and counts are the whole result's, not the loaded rows'.
        const int title = columnOf(grid, u"书籍名称"_qs);
        const int price = columnOf(grid, u"书籍价格"_qs);
        QCOMPARE(grid.footerText(title), u"1000"_qs);
        QCOMPARE(grid.footerText(price), u"￥25,000.00"_qs); // 20 × (0.5 + ... + 49.5)
        QCOMPARE(grid.footerText(columnOf(grid, u"馆内剩余"_qs)), u"1000"_qs);
        QCOMPARE(grid.footerText(columnOf(grid, u"书籍编号"_qs)), u"本页合计"_qs);
        grid.queryModel()->fetchMore({});
        QCOMPARE(grid.loadedRows(), 150);
        grid.queryModel()->fetchAll();
        QCOMPARE(grid.loadedRows(), 1000);
        QVERIFY(!grid.queryModel()->canFetchMore({}));
        QCOMPARE(grid.value(999, u"书籍编号"_qs).toString(), u"B01000"_qs);
        // Row numbers, current row by field name.
        QCOMPARE(grid.queryModel()->cellText(0, 0), u"1"_qs);
        grid.setCurrentRow(4);
        QCOMPARE(grid.currentValue(u"书籍名称"_qs).toString(), u"数据结构第5册"_qs);
        QCOMPARE(grid.queryModel()->cellText(4, price), u"￥5.50"_qs);
    }

    // A total wider than its column is not cut silently: its tooltip gives
    // it whole.
    void aNarrowFooterGivesItsWholeText()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 1000);
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY2(grid.open(t.db(), kAll), qPrintable(grid.lastError()));
        const int price = columnOf(grid, u"书籍价格"_qs);
        grid.setColumnWidth(price, 24);
        grid.resize(800, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto *footer = grid.findChild<QWidget *>(u"GridFooter"_qs);
        QVERIFY(footer);
        const QPoint at(grid.horizontalHeader()->sectionViewportPosition(price) + 12, footer->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, footer->mapToGlobal(at));
        QApplication::sendEvent(footer, &help);
        QCOMPARE(QToolTip::text(), u"￥25,000.00"_qs);
    }

    // A row the grid adds on its own (the pre-catalogue's "添加") counts in
    // the count footer, and its cancel takes it out again.
    void anAddedRowCountsInTheFooter()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 30);
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY2(grid.open(t.db(), kAll), qPrintable(grid.lastError()));
        const int title = columnOf(grid, u"书籍名称"_qs);
        QCOMPARE(grid.footerText(title), u"30"_qs);
        grid.queryModel()->appendRow({ { u"书籍编号"_qs, u"B99999"_qs } });
        QCOMPARE(grid.footerText(title), u"31"_qs);
        grid.queryModel()->cancelEdits();
        QCOMPARE(grid.footerText(title), u"30"_qs);
    }

    void footersOfAWholeResultInMemoryMatchTheDatabase()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 30);
        Db::exec(t.db(), u"UPDATE \"书籍资料\" SET \"馆内剩余\" = NULL WHERE \"书籍价格\" > 20"_qs);
        // All rows, none, rows whose whole-number column is only NULL, and the
        // rows a limit picks by the order (which the footers must keep).
        for (const QString &rest : { u" ORDER BY \"ID\""_qs, u" WHERE \"书籍价格\" > 1000 ORDER BY \"ID\""_qs,
                                     u" WHERE \"书籍价格\" > 20 ORDER BY \"ID\""_qs,
                                     u" ORDER BY \"书籍价格\" DESC, \"ID\" LIMIT 7"_qs }) {
            const QString sql = u"SELECT * FROM \"书籍资料\""_qs + rest;
            DBGridEh whole; // loads the whole result: sums from the rows
            DBGridEh part; // does not: sums from the database
            part.queryModel()->setChunkSize(2, 2);
            for (DBGridEh *g : { &whole, &part }) {
                g->setDesignedColumns(bookColumns());
                QVERIFY2(g->open(t.db(), sql), qPrintable(g->lastError()));
            }
            QVERIFY(!whole.queryModel()->canFetchMore({}));
            for (int c = 0; c < whole.columns().size(); ++c)
                QCOMPARE(whole.footerText(c), part.footerText(c));
        }
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        QCOMPARE(grid.footerText(columnOf(grid, u"书籍价格"_qs)), u"￥480.00"_qs); // 1.5 + ... + 30.5
        QCOMPARE(grid.footerText(columnOf(grid, u"书籍名称"_qs)), u"30"_qs);
    }

    // Footers worked out off the main thread: the first rows show before
    // them, they come with the figures the window's own statement gives, and
    // an answer for a query no longer shown is dropped.
    void footersInTheBackgroundFollowTheFirstRows()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 1000);
        DBGridEh here;
        here.setDesignedColumns(bookColumns());
        QVERIFY(here.open(t.db(), kAll));
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        grid.setFootersInBackground(true);
        GridQueryModel *model = grid.queryModel();
        QSignalSpy ready(model, &GridQueryModel::footersReady);
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" WHERE \"书籍价格\" > 40 ORDER BY \"ID\""_qs));
        QVERIFY(grid.open(t.db(), kAll));
        QCOMPARE(grid.loadedRows(), 200);
        QVERIFY(model->footersPending());
        const int title = columnOf(grid, u"书籍名称"_qs);
        QCOMPARE(model->shownFooter(title), QString());
        QCOMPARE(model->shownFooter(columnOf(grid, u"书籍编号"_qs)), u"本页合计"_qs);
        QVERIFY(ready.wait(Waits::kLimitMs));
        Waits::settlePool(); // the first query's answer came too, and changed nothing
        QCOMPARE(ready.size(), 1);
        QVERIFY(!model->footersPending());
        for (int c = 0; c < grid.columns().size(); ++c)
            QCOMPARE(model->shownFooter(c), here.footerText(c));
        QCOMPARE(grid.totalRows(), 1000);
        // Read at once, the footers are waited for.
        QVERIFY(grid.open(t.db(), kAll));
        QCOMPARE(grid.footerText(columnOf(grid, u"书籍价格"_qs)), u"￥25,000.00"_qs);
        QVERIFY(!model->footersPending());
        // The aggregate takes the query's bound values too.
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" WHERE \"书籍价格\" > ? ORDER BY \"ID\""_qs, { 1 }));
        QCOMPARE(grid.totalRows(), 980);
    }

    // A grid that goes, or shows another query, while its footers are still
    // being worked out stops their statement rather than waiting for it: on
    // a query without end the test would never finish otherwise.
    void footersStillRunningAreCancelled()
    {
        TestDb t(TestDb::currentEngine(), false);
        const QString endless
            = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS \"序号\" FROM n"_qs;
        {
            DBGridEh grid;
            grid.setFootersInBackground(true);
            QVERIFY2(grid.open(t.db(), endless), qPrintable(grid.lastError()));
            QCOMPARE(grid.loadedRows(), 200);
            QVERIFY(grid.queryModel()->footersPending());
            QVERIFY(Waits::untilWorkerStatement(t.db(), u"tsg_footers_"_qs)); // under way
        }
        DBGridEh grid;
        grid.setFootersInBackground(true);
        QVERIFY(grid.open(t.db(), endless));
        QVERIFY(grid.open(t.db(), u"SELECT 1 AS \"序号\" UNION ALL SELECT 2"_qs));
        QCOMPARE(grid.totalRows(), 2);
        QVERIFY(grid.open(t.db(), endless));
        QVERIFY(Waits::untilWorkerStatement(t.db(), u"tsg_footers_"_qs));
    }

    void boundValuesAndFailingQueries()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 30);
        DBGridEh grid;
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" WHERE \"书籍价格\" > ? ORDER BY \"ID\""_qs,
                          { 40 }));
        QCOMPARE(grid.loadedRows(), 0);
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" WHERE \"书籍价格\" < ? ORDER BY \"ID\""_qs,
                          { 3 }));
        QCOMPARE(grid.loadedRows(), 2); // 1.5 and 2.5
        // Without designed columns the grid shows every field after a row number.
        QCOMPARE(grid.queryModel()->columns().first().title, u"序号"_qs);
        QVERIFY(columnOf(grid, u"书籍名称"_qs) > 0);
        QVERIFY(!grid.open(t.db(), u"SELECT * FROM \"没有这个表\""_qs));
        QVERIFY(!grid.lastError().isEmpty());
        QCOMPARE(grid.loadedRows(), 0);
    }

    void titleClickSortsLoadedRowsAscendingThenToggles()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        // Pinyin order: 阿 (a), 北 (bei), 张 (zhang); prices as numbers, not text.
        GridFixture::addBook(t.db(), { u"B1"_qs, u"张家界"_qs, u"p"_qs, 10, 1, 1, u"在馆"_qs, {} });
        GridFixture::addBook(t.db(), { u"B2"_qs, u"阿Q正传"_qs, u"p"_qs, 9.5, 1, 1, u"在馆"_qs, {} });
        GridFixture::addBook(t.db(), { u"B3"_qs, u"北京"_qs, u"p"_qs, 100, 1, 1, u"在馆"_qs, {} });
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        const int title = columnOf(grid, u"书籍名称"_qs);
        grid.DBGridEh1TitleClick(title);
        QCOMPARE(columnTexts(grid, u"书籍名称"_qs),
                 (QStringList { u"阿Q正传"_qs, u"北京"_qs, u"张家界"_qs }));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        grid.DBGridEh1TitleClick(title);
        QCOMPARE(columnTexts(grid, u"书籍名称"_qs),
                 (QStringList { u"张家界"_qs, u"北京"_qs, u"阿Q正传"_qs }));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Another column starts ascending again; numbers sort as numbers.
        grid.DBGridEh1TitleClick(columnOf(grid, u"书籍价格"_qs));
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs), (QStringList { u"B2"_qs, u"B1"_qs, u"B3"_qs }));
        // Row numbers stay positions; the row-number column sorts nothing.
        QCOMPARE(grid.queryModel()->cellText(0, 0), u"1"_qs);
        grid.DBGridEh1TitleClick(0);
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs), (QStringList { u"B2"_qs, u"B1"_qs, u"B3"_qs }));
    }

    void rowsFetchedAfterASortJoinTheSortOrder()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 120);
        DBGridEh grid;
        grid.queryModel()->setChunkSize(40, 40);
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        grid.DBGridEh1TitleClick(columnOf(grid, u"书籍价格"_qs));
        grid.DBGridEh1TitleClick(columnOf(grid, u"书籍价格"_qs)); // descending
        grid.queryModel()->fetchAll();
        QCOMPARE(grid.loadedRows(), 120);
        double last = 1e9;
        for (int r = 0; r < grid.loadedRows(); ++r) {
            const double p = grid.value(r, u"书籍价格"_qs).toDouble();
            QVERIFY2(p <= last, qPrintable(QString::number(r)));
            last = p;
        }
    }

    void titleClickSortsTheWholeResultInTheDatabase()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 450); // more than one fetch block
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        const int loaded = grid.loadedRows();
        QVERIFY(loaded < 450);
        grid.setCurrentRow(loaded - 1);
        const int number = columnOf(grid, u"书籍编号"_qs);
        grid.DBGridEh1TitleClick(number);
        grid.DBGridEh1TitleClick(number); // descending
        // The last row of the result comes first, shown from the top; the
        // rest still comes block by block, each row once.
        QCOMPARE(grid.value(0, u"书籍编号"_qs).toString(), u"B00450"_qs);
        QCOMPARE(grid.currentRow(), 0);
        QCOMPARE(grid.loadedRows(), loaded);
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(grid.footerText(columnOf(grid, u"书籍名称"_qs)), u"450"_qs);
        grid.queryModel()->fetchAll();
        QStringList expected;
        for (int i = 450; i >= 1; --i)
            expected << u"B%1"_qs.arg(i, 5, 10, QLatin1Char('0'));
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs), expected);

        // Equal prices keep the result's order (by ID), chunk after chunk.
        grid.DBGridEh1TitleClick(columnOf(grid, u"书籍价格"_qs));
        QCOMPARE(grid.value(0, u"书籍编号"_qs).toString(), u"B00050"_qs); // the first of 0.50
        grid.queryModel()->fetchAll();
        QCOMPARE(grid.loadedRows(), 450);
        for (int r = 1; r < grid.loadedRows(); ++r) {
            const double a = grid.value(r - 1, u"书籍价格"_qs).toDouble();
            const double b = grid.value(r, u"书籍价格"_qs).toDouble();
            QVERIFY2(a < b || (a == b && grid.value(r - 1, u"ID"_qs).toInt() < grid.value(r, u"ID"_qs).toInt()),
                     qPrintable(QString::number(r)));
        }
    }

    // In the background mode a sorted result is held whole: chunk after chunk,
    // as the view asks for them, gives the rows of one sorted read, ties and
    // empty values included, even when the table changes meanwhile.
    void sortedChunksAreTheRowsOfOneSortedRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        QTest::newRow("price, ascending") << u"书籍价格"_qs << int(Qt::AscendingOrder);
        QTest::newRow("title, descending") << u"书籍名称"_qs << int(Qt::DescendingOrder);
        QTest::newRow("publisher, mostly ties") << u"出版社名"_qs << int(Qt::AscendingOrder);
    }

    void sortedChunksAreTheRowsOfOneSortedRead()
    {
        QFETCH(QString, field);
        QFETCH(int, order);
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        GridFixture::createTables(db);
        GridFixture::addGenerated(db, 300);
        Db::exec(db, u"UPDATE \"书籍资料\" SET \"书籍名称\" = '数据结构' WHERE \"ID\" % 7 = 0"_qs);
        Db::exec(db, u"UPDATE \"书籍资料\" SET \"书籍价格\" = NULL, \"书籍名称\" = NULL, \"出版社名\" = NULL "
                     "WHERE \"ID\" % 50 = 3"_qs);
        DBGridEh grid;
        grid.setFootersInBackground(true);
        GridQueryModel *model = grid.queryModel();
        model->setChunkSize(40, 40);
        // Bound values of each kind, and question marks that are none.
        const QVariantList binds { 0, 0.25, u"在馆"_qs, Dialect::of(db).dateValue(QDate(2000, 1, 1)), false,
                                   u"?"_qs };
        QVERIFY(grid.open(db,
                          u"SELECT * FROM \"书籍资料\" WHERE \"ID\" > ? AND coalesce(\"书籍价格\", 1) > ? "
                          "AND \"在馆状态\" = ? AND (\"入库时间\" IS NULL OR \"入库时间\" > ?) AND \"选中\" = ? "
                          "AND '?' = ? -- ?\n/* ? */ ORDER BY \"ID\""_qs,
                          binds));
        QVERIFY(model->sortBy(columnOf(grid, field), Qt::SortOrder(order)));
        QCOMPARE(model->loadedRows(), 40);

        QList<QVariantList> expected;
        const int width = int(model->fieldNames().size());
        QSqlQuery whole = Db::exec(db, model->orderedSql(), binds);
        while (whole.next()) {
            QVariantList row;
            for (int f = 0; f < width; ++f)
                row.append(whole.value(f));
            expected.append(row);
        }
        whole.finish();
        QCOMPARE(expected.size(), 300);
        // The first page shows the top rows at once, in the sorted order (rows
        // that tie may come in another order until the held rows replace them).
        const int sorted = model->fieldIndex(field);
        for (int r = 0; r < model->loadedRows(); ++r)
            QVERIFY2(model->value(r, sorted) == expected.at(r).at(sorted), qPrintable(QString::number(r)));

        auto nextChunk = [&] {
            const int before = model->loadedRows();
            model->fetchMore({});
            QTRY_VERIFY_WITH_TIMEOUT(model->loadedRows() > before, Waits::kLimitMs);
        };
        nextChunk();
        // The held rows stay those of the sort.
        Db::exec(db, u"DELETE FROM \"书籍资料\" WHERE \"ID\" % 10 = 1"_qs);
        GridFixture::addGenerated(db, 20);
        while (model->canFetchMore({}))
            nextChunk();
        QCOMPARE(model->loadedRows(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            for (int f = 0; f < width; ++f)
                QVERIFY2(model->value(r, f) == expected.at(r).at(f),
                         qPrintable(u"row %1, %2"_qs.arg(r).arg(model->fieldNames().at(f))));
        }

        // Sorted again, the rows are read whole at once, as they are now.
        QVERIFY(model->sortBy(columnOf(grid, field), Qt::SortOrder(order)));
        model->fetchAll();
        QCOMPARE(model->loadedRows(), 290);
    }

    // An order that an index gives is read from it chunk after chunk, each
    // from its offset as the first page is: nothing is held, no chunk waits
    // for a sort of every row, and the rows come in the collator's order,
    // ties and empty values included, each once.
    void sortAnIndexGivesIsReadChunkByChunk_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("ascending") << int(Qt::AscendingOrder);
        QTest::newRow("descending") << int(Qt::DescendingOrder);
    }

    void sortAnIndexGivesIsReadChunkByChunk()
    {
        QFETCH(int, order);
        TestDb t(TestDb::currentEngine(), false);
        const QSqlDatabase db = t.db();
        const Dialect d = Dialect::of(db);
        GridFixture::createTables(db);
        // Made before the rows change: on PostgreSQL an index made over
        // changed rows is left unused while older transactions run.
        QVERIFY(GridSort::pinyinCollation(db));
        Db::exec(db,
                 u"CREATE INDEX \"ix_title\" ON \"书籍资料\" (\"书籍名称\" COLLATE \"tsg_pinyin\"%1)"_qs.arg(
                     d.isPostgres() ? u" NULLS FIRST"_qs : QString()));
        GridFixture::addGenerated(db, 300);
        Db::exec(db, u"UPDATE \"书籍资料\" SET \"书籍名称\" = '阿Q正传' WHERE \"ID\" % 7 = 0"_qs);
        Db::exec(db, u"UPDATE \"书籍资料\" SET \"书籍名称\" = NULL WHERE \"ID\" % 50 = 3"_qs);
        // A table this small is sorted faster than read through an index:
        // the planner is told to read it as it would a library's.
        if (d.isPostgres())
            Db::exec(db, u"SET enable_sort = off"_qs);
        DBGridEh grid;
        grid.setFootersInBackground(true);
        grid.setDesignedColumns(bookColumns());
        GridQueryModel *model = grid.queryModel();
        model->setChunkSize(40, 40);
        QVERIFY(grid.open(db, kAll));
        QVERIFY(model->sortBy(columnOf(grid, u"书籍名称"_qs), Qt::SortOrder(order)));
        QVERIFY(!model->holdingRows());
        QCOMPARE(model->shownFooter(0), QString());
        QCOMPARE(model->loadedRows(), 40);
        while (model->canFetchMore({})) {
            const int before = model->loadedRows();
            model->fetchMore({});
            QVERIFY(model->loadedRows() > before); // at once, from the offset
        }
        QCOMPARE(model->loadedRows(), 300);
        for (const QString &name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.startsWith(u"tsg_sorted_"_qs), qPrintable(name));

        QStringList titles;
        QSet<int> ids;
        for (int r = 0; r < model->loadedRows(); ++r) {
            titles << model->value(r, u"书籍名称"_qs).toString();
            ids.insert(model->value(r, u"ID"_qs).toInt());
        }
        QCOMPARE(ids.size(), 300);
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        QStringList expected = titles;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            const bool x = order == Qt::AscendingOrder;
            if (a.isEmpty() || b.isEmpty())
                return x ? a.isEmpty() && !b.isEmpty() : b.isEmpty() && !a.isEmpty();
            return x ? collator.compare(a, b) < 0 : collator.compare(a, b) > 0;
        });
        QCOMPARE(titles, expected);
        QVERIFY(model->value(order == Qt::AscendingOrder ? 0 : 299, u"书籍名称"_qs).isNull());
        // Exports and printouts read the rows again in the order shown.
        QSqlQuery whole = Db::exec(db, model->orderedSql());
        for (int r = 0; whole.next(); ++r)
            QVERIFY2(whole.value(u"ID"_qs).toInt() == model->value(r, u"ID"_qs).toInt(),
                     qPrintable(QString::number(r)));
    }

    // Where no index gives the order, the footer says that the rows further
    // down wait for the result to be held, until they can be read.
    void footerSaysWhileASortIsHeld()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 300);
        DBGridEh grid;
        grid.setFootersInBackground(true);
        grid.setDesignedColumns(bookColumns());
        GridQueryModel *model = grid.queryModel();
        model->setChunkSize(40, 40);
        QVERIFY(grid.open(t.db(), kAll));
        QCOMPARE(model->shownFooter(0), QString());
        QVERIFY(model->sortBy(columnOf(grid, u"书籍价格"_qs), Qt::AscendingOrder));
        QVERIFY(model->holdingRows());
        QCOMPARE(model->shownFooter(0), u"排序中"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(!model->holdingRows(), Waits::kLimitMs);
        QCOMPARE(model->shownFooter(0), QString());
        model->fetchMore({});
        QTRY_VERIFY_WITH_TIMEOUT(model->loadedRows() > 40, Waits::kLimitMs);
    }

    // A whole result on the first page has no held rows behind it: its ties
    // come in the result's own order at once.
    void wholeFirstPageKeepsTiesInTheResultsOrder()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 60);
        DBGridEh grid;
        grid.setFootersInBackground(true);
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), u"SELECT * FROM \"书籍资料\" ORDER BY \"ID\" DESC"_qs));
        grid.DBGridEh1TitleClick(columnOf(grid, u"出版社名"_qs)); // every row ties
        QVERIFY(grid.queryModel()->allFetched());
        QStringList expected;
        for (int i = 60; i >= 1; --i)
            expected << u"B%1"_qs.arg(i, 5, 10, QLatin1Char('0'));
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs), expected);
        // Prices repeat every fifty books: each pair in the result's order.
        grid.DBGridEh1TitleClick(columnOf(grid, u"书籍价格"_qs));
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs).mid(0, 3), (QStringList { u"B00050"_qs, u"B00051"_qs, u"B00001"_qs }));
    }

    // The first page of a sort leaves the statement's closing ORDER BY out:
    // the rows are the same, and the database need not order them twice.
    void finalOrderIsLeftOut_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const QString same = u"(same)"_qs;
        QTest::newRow("closing order") << u"SELECT * FROM t ORDER BY \"ID\" DESC, b"_qs << u"SELECT * FROM t"_qs;
        QTest::newRow("lower case") << u"select * from t order  by a"_qs << u"select * from t"_qs;
        QTest::newRow("none") << u"SELECT * FROM t WHERE a = ?"_qs << same;
        QTest::newRow("a limit picks rows by it") << u"SELECT * FROM t ORDER BY a LIMIT 10 OFFSET 20"_qs << same;
        QTest::newRow("fetch first") << u"SELECT * FROM t ORDER BY a FETCH FIRST 5 ROWS ONLY"_qs << same;
        QTest::newRow("inside brackets") << u"SELECT * FROM (SELECT * FROM t ORDER BY a) x"_qs << same;
        QTest::newRow("in a window") << u"SELECT row_number() OVER (ORDER BY a) FROM t ORDER BY b"_qs
                                     << u"SELECT row_number() OVER (ORDER BY a) FROM t"_qs;
        QTest::newRow("in text and names")
            << u"SELECT 'x ORDER BY y' AS \"order by\" FROM t WHERE a = 'it''s ORDER BY' ORDER BY 1"_qs
            << u"SELECT 'x ORDER BY y' AS \"order by\" FROM t WHERE a = 'it''s ORDER BY'"_qs;
        QTest::newRow("in comments") << u"SELECT * FROM t -- ORDER BY a\n/* ORDER BY b */ WHERE c = 1"_qs << same;
        QTest::newRow("after a line comment") << u"SELECT * FROM t -- x\nORDER BY a"_qs << u"SELECT * FROM t -- x"_qs;
        QTest::newRow("word ending in order") << u"SELECT * FROM t WHERE reorder BY_x"_qs << same;
        QTest::newRow("unclosed quote") << u"SELECT 'a FROM t ORDER BY a"_qs << same;
        QTest::newRow("unbalanced") << u"SELECT a) FROM t ORDER BY a"_qs << same;
    }

    void finalOrderIsLeftOut()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString out = GridSort::withoutFinalOrder(sql);
        QCOMPARE(out.trimmed(), expected == u"(same)"_qs ? sql : expected);
        // What is left still reads as a sub-select, a line comment at its end included.
        if (out != sql)
            QVERIFY(out.endsWith(QLatin1Char('\n')) || !out.contains(u"--"_qs));
    }

    void databaseSortsTextAsTheCollatorDoes()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        const QStringList titles { u"张家界"_qs, u"阿Q正传"_qs, u"北京"_qs, u"长城"_qs, u"重庆"_qs,
                                   u"R10"_qs,   u"R9"_qs,     u"r5"_qs,   u"B2/10"_qs, u"B2/9"_qs,
                                   u"a"_qs,     u"A"_qs,      QString(u""_qs), u"10"_qs, u"9"_qs,
                                   u"Zoo"_qs,   u"数据结构第2册"_qs, u"数据结构第10册"_qs };
        for (int i = 0; i < titles.size(); ++i)
            GridFixture::addBook(t.db(), { u"K%1"_qs.arg(i), titles.at(i), u"p"_qs, 1, 1, 1, u"在馆"_qs, {} });
        Db::exec(t.db(), u"INSERT INTO \"书籍资料\" (\"书籍编号\") VALUES ('NULL')"_qs);
        // What the grid compares loaded rows with: the zh_CN collator, digits as numbers.
        QStringList expected = titles;
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        std::stable_sort(expected.begin(), expected.end(), collator);
        DBGridEh grid;
        grid.queryModel()->setChunkSize(2, 2); // the order is the database's, not a merge here
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        const int title = columnOf(grid, u"书籍名称"_qs);
        grid.DBGridEh1TitleClick(title);
        grid.queryModel()->fetchAll();
        QCOMPARE(columnTexts(grid, u"书籍名称"_qs), QStringList { QString() } + expected);
        QVERIFY(grid.value(0, u"书籍名称"_qs).isNull());
        grid.DBGridEh1TitleClick(title);
        grid.queryModel()->fetchAll();
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(columnTexts(grid, u"书籍名称"_qs), expected + QStringList { QString() });
        QVERIFY(grid.value(expected.size(), u"书籍名称"_qs).isNull());
    }

    void sortThatCannotRunChangesNothing()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 3);
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        QVERIFY(grid.open(t.db(), kAll));
        const int number = columnOf(grid, u"书籍编号"_qs);
        const QStringList before = columnTexts(grid, u"书籍编号"_qs);

        // Typed values would be lost to a new query: the row must be posted first.
        grid.setEditableFields({ u"出版社名"_qs });
        const int publisher = columnOf(grid, u"出版社名"_qs);
        QVERIFY(grid.model()->setData(grid.model()->index(1, publisher), u"改过"_qs, Qt::EditRole));
        grid.DBGridEh1TitleClick(number);
        QCOMPARE(grid.queryModel()->sortColumn(), -1);
        QCOMPARE(grid.queryModel()->pendingValues().value(u"出版社名"_qs).toString(), u"改过"_qs);
        int posts = 0;
        const auto post = connect(&grid, &DBGridEh::sortRequested, [&] {
            ++posts;
            Db::exec(t.db(), u"UPDATE \"书籍资料\" SET \"出版社名\" = ? WHERE \"ID\" = ?"_qs,
                     { u"改过"_qs, grid.value(1, u"ID"_qs) });
            grid.queryModel()->acceptEdits();
        });
        grid.DBGridEh1TitleClick(number);
        QCOMPARE(posts, 1);
        QCOMPARE(grid.queryModel()->sortColumn(), number);
        QCOMPARE(grid.value(1, u"出版社名"_qs).toString(), u"改过"_qs);
        disconnect(post);

        // A sort the database refuses keeps the rows and the marker as they were.
        Db::exec(t.db(), u"DROP TABLE \"书籍资料\""_qs);
        grid.DBGridEh1TitleClick(number);
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs), before);
        QCOMPARE(grid.queryModel()->sortColumn(), number);
        QCOMPARE(grid.queryModel()->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(grid.lastError(), QString());
    }

    void sortFieldIsQuotedFromTheResult()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 5);
        DBGridEh grid;
        // A result name that would end the quoted name if it were pasted in.
        QVERIFY(grid.open(t.db(), u"SELECT \"书籍编号\", \"书籍价格\" AS \"价\"\" DESC --\" FROM \"书籍资料\" "
                                  "ORDER BY \"ID\""_qs));
        grid.DBGridEh1TitleClick(2);
        grid.DBGridEh1TitleClick(2);
        QCOMPARE(columnTexts(grid, u"书籍编号"_qs),
                 (QStringList { u"B00005"_qs, u"B00004"_qs, u"B00003"_qs, u"B00002"_qs, u"B00001"_qs }));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("remain");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("tints");
        QTest::addColumn<QColor>("expected");
        const QColor odd(233, 251, 254), first(195, 229, 253), lent(255, 202, 202);
        // The first record is odd; later rules win: odd, lent, first column.
        QTest::newRow("odd row") << u"在馆"_qs << 1 << 0 << 3 << true << odd;
        QTest::newRow("even row") << u"在馆"_qs << 1 << 1 << 3 << true << QColor();
        QTest::newRow("lent odd row") << u"借出"_qs << 1 << 0 << 3 << true << lent;
        QTest::newRow("none left, even row") << u"在馆"_qs << 0 << 1 << 3 << true << lent;
        QTest::newRow("first column of a lent row") << u"借出"_qs << 1 << 0 << 0 << true << first;
        QTest::newRow("tints off") << u"借出"_qs << 0 << 0 << 3 << false << QColor();
        QTest::newRow("tints off, first column") << u"借出"_qs << 0 << 1 << 0 << false << first;
    }

    void colours()
    {
        QFETCH(QString, status);
        QFETCH(int, remain);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, tints);
        QFETCH(QColor, expected);
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        for (int i = 0; i < 2; ++i)
            GridFixture::addBook(t.db(), { u"B%1"_qs.arg(i), u"书"_qs, u"p"_qs, 1, 1, remain, status, {} });
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        grid.setOddRowTint(tints);
        grid.setLentTint(tints);
        QVERIFY(grid.open(t.db(), kAll));
        const QVariant bg = grid.model()->index(row, column).data(Qt::BackgroundRole);
        QCOMPARE(bg.isValid() ? bg.value<QColor>() : QColor(), expected);
    }

    void marksWriteThroughTheMarkColumn()
    {
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 3);
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        grid.setMarkTarget(u"书籍资料"_qs, u"ID"_qs);
        QVERIFY(grid.open(t.db(), kAll));
        const QModelIndex mark = grid.model()->index(1, columnOf(grid, u"选中"_qs));
        QCOMPARE(mark.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(grid.model()->setData(mark, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(mark.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const QString marked = u"SELECT \"书籍编号\" FROM \"书籍资料\" WHERE \"选中\" = %1"_qs.arg(
            Dialect::of(t.db()).boolLiteral(true));
        QCOMPARE(Db::scalar(t.db(), marked).toString(), u"B00002"_qs);
        QVERIFY(grid.toggleMark(1));
        QVERIFY(!Db::scalar(t.db(), marked).isValid());
    }

    void layoutLifeCycle()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        WindowRegistry::instance().reset();
        TestDb t(TestDb::currentEngine(), false);
        GridFixture::createTables(t.db());
        GridFixture::addGenerated(t.db(), 5);
        const QString saved = home.path() + u"/database/book.txt"_qs;
        const QString working = home.path() + u"/database/bookls.txt"_qs;
        const int publisher = bookColumns().size() - 1;
        {
            // First run: no book.txt, the designed columns.
            DBGridEh grid;
            grid.setDesignedColumns(bookColumns());
            LoadGridLayout(&grid, u"book"_qs);
            QVERIFY(!grid.isColumnHidden(publisher));
            // The chooser, accepted with 出版社名 unticked and a width changed.
            QTimer::singleShot(0, [] {
                Tfmselectitem *c = fmselectitem();
                auto *lv = c->findChild<QTreeWidget *>(u"LV"_qs);
                lv->topLevelItem(lv->topLevelItemCount() - 1)->setCheckState(0, Qt::Unchecked);
                lv->topLevelItem(4)->setText(1, u"200"_qs);
                c->SpeedButton1Click();
            });
            QVERIFY(SaveGridLayout(&grid, u"book"_qs));
            QVERIFY(grid.isColumnHidden(publisher));
            QCOMPARE(grid.columnWidth(4), 200);
            QVERIFY(QFile::exists(working));
            QVERIFY(!QFile::exists(saved));
            CommitGridLayouts(); // exit
            QVERIFY(QFile::exists(saved));
            QVERIFY(!QFile::exists(working));
        }
        {
            // Next run: the layout is loaded on the first show and becomes the working copy.
            DBGridEh grid;
            grid.setDesignedColumns(bookColumns());
            LoadGridLayout(&grid, u"book"_qs);
            QVERIFY(grid.open(t.db(), kAll));
            QVERIFY(grid.isColumnHidden(publisher));
            QCOMPARE(grid.columnWidth(4), 200);
            QVERIFY(!QFile::exists(saved));
            QVERIFY(QFile::exists(working));
            // A second show in the same run finds no saved layout and keeps the grid's columns.
            LoadGridLayout(&grid, u"book"_qs);
            QVERIFY(grid.isColumnHidden(publisher));
            CommitGridLayouts();
        }
        {
            // An unreadable layout keeps the designed columns.
            QFile f(saved);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("tushuguan-grid-layout 1\n书籍名称\tx\twide\t1\n");
            f.close();
            DBGridEh grid;
            grid.setDesignedColumns(bookColumns());
            LoadGridLayout(&grid, u"book"_qs);
            QVERIFY(!grid.isColumnHidden(publisher));
            QCOMPARE(grid.columnWidth(4), 160);
        }
        {
            // A commit that finds the saved layout there leaves both files.
            QVERIFY(GridLayout::write(saved, bookColumns()));
            QVERIFY(QFile::exists(working));
            const QByteArray before = [&] {
                QFile f(working);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            CommitGridLayouts();
            QVERIFY(QFile::exists(saved));
            QFile f(working);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        WindowRegistry::instance().reset();
    }

    // A full disk: the layout chosen before stays whole, and the window
    // says so with the file's name.
    void aLayoutThatCannotBeWrittenKeepsTheOldOne()
    {
        QTemporaryDir home;
        Home::setDir(home.path());
        WindowRegistry::instance().reset();
        const QString working = home.path() + u"/database/bookls.txt"_qs;
        QVERIFY(GridLayout::write(working, bookColumns()));
        QFile f(working);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        MessagesRecorder::Scope rec;
        QTimer::singleShot(0, [] { fmselectitem()->SpeedButton1Click(); });
        bool saved = true;
        {
            FullDisk disk(before.size() / 2);
            saved = SaveGridLayout(&grid, u"book"_qs);
        }
        QVERIFY(!saved);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->lastText().contains(working), qPrintable(rec->lastText()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        WindowRegistry::instance().reset();
    }

    void chooserRefusesABadWidthBeforeChangingAnything()
    {
        WindowRegistry::instance().reset();
        MessagesRecorder::Scope rec;
        DBGridEh grid;
        grid.setDesignedColumns(bookColumns());
        Tfmselectitem *c = fmselectitem();
        c->GridColumns = &grid;
        c->FormShow();
        auto *lv = c->findChild<QTreeWidget *>(u"LV"_qs);
        lv->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        lv->topLevelItem(5)->setText(1, u"12.5"_qs);
        c->SpeedButton1Click();
        QVERIFY(!c->Accepted);
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().icon, Messages::Icon::Error);
        QVERIFY(!grid.isColumnHidden(2)); // nothing changed
        // The width typed in the input box, then untick all and accept: every column hidden.
        rec->inputs.enqueue(u"90"_qs);
        c->LVDblClick(lv->topLevelItem(5));
        QCOMPARE(rec->entries.last().caption, u"修改宽度"_qs);
        QCOMPARE(lv->topLevelItem(5)->text(1), u"90"_qs);
        c->SpeedButton4Click();
        c->SpeedButton1Click();
        QVERIFY(c->Accepted);
        for (int i = 0; i < grid.model()->columnCount(); ++i)
            QVERIFY(grid.isColumnHidden(i));
        // No grid given: the chooser says so.
        c->GridColumns = nullptr;
        c->FormShow();
        QCOMPARE(rec->lastText(), u"列表出错可能是没有项目！"_qs);
        WindowRegistry::instance().reset();
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
