#include <QtTest>

#include "DeviceSim.h"
#include "QueryFixture.h"
#include "Waits.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/books/bookDlg.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/readerDlg.h"
#include "core/InstallSettings.h"
#include "core/Tdm.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/GridFooters.h"
#include "core/grid/GridSort.h"
#include "reports/queries/LoanQueryWindow.h"
#include "reports/queries/QueryStatements.h"
#include "shell/mainDlg.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlField>
#include <QSqlRecord>

using namespace queries;
using namespace Qt::StringLiterals;
using reports::TfrmbooklendFind;
using reports::Tfrmbookreturnfind;
using reports::Tfrmqikanlendfind;
using reports::Tfrmqikanreturnfind;

namespace {

// Readers R1 张三 and R2 李四; books B1 "x一", B2 "x二", B3 "其他";
// open loans R1-B3 and R2-B1; B2 is in the library.
struct Loans
{
    qint64 b1, b2, b3;
    explicit Loans(const QSqlDatabase &db)
    {
        fixture::addReader(db, u"R1"_s, u"张三"_s);
        fixture::addReader(db, u"R2"_s, u"李四"_s);
        b1 = addBook(db, u"B1"_s, u"x一"_s, { { u"在馆状态"_s, u"借出"_s } });
        b2 = addBook(db, u"B2"_s, u"x二"_s);
        b3 = addBook(db, u"B3"_s, u"其他"_s, { { u"在馆状态"_s, u"借出"_s } });
        fixture::lend(db, false, u"R1"_s, b3, QDate(2024, 4, 10)); // due 2024-05-10, today
        fixture::lend(db, false, u"R2"_s, b1, QDate(2024, 4, 9)); // due yesterday
    }
};

void condition(const QString &text)
{
    ModalDriver::onNext<TfrmFindTy>([text](TfrmFindTy *f) {
        f->findChild<QPlainTextEdit *>(u"Memo1"_s)->setPlainText(text);
        f->SpeedButton5Click();
    });
}

// Acts on the next modal window of type T, then closes it; *shown tells it came.
template <class T> void onShown(bool *shown, std::function<void(T *)> checks)
{
    *shown = false;
    ModalDriver::onNext<T>([shown, checks](T *w) {
        *shown = true;
        checks(w);
        w->reject();
    });
}

QStringList pairs(DBGridEh *grid)
{
    const QStringList readers = column(grid, u"读者编号"_s);
    QStringList out;
    for (int r = 0; r < readers.size(); ++r)
        out << readers[r] + u"-"_s + grid->value(r, u"书籍编号"_s).toString();
    out.sort();
    return out;
}

// The server processes on db's database now, as a list for "pid NOT IN".
QString sessionsNow(const QSqlDatabase &db)
{
    QStringList pids { u"0"_s };
    QSqlQuery q = Db::exec(db, u"SELECT pid FROM pg_stat_activity WHERE datname = current_database()"_s);
    while (q.next())
        pids << q.value(0).toString();
    return pids.join(u", "_s);
}

// What a grid keeps beside its main connection: its clones here and, on
// PostgreSQL, the sessions on the database not among `before`, and their locks.
int keptBeside(const QSqlDatabase &db, const QString &before)
{
    const QStringList names = QSqlDatabase::connectionNames();
    int kept = int(std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
        return n.startsWith(u"tsg_sorted_"_s) || n.startsWith(u"tsg_footers_"_s);
    }));
    if (Dialect::of(db).isPostgres()) {
        Db::exec(db, u"SELECT pg_stat_clear_snapshot()"_s);
        kept += Db::scalar(db,
                           QStringLiteral(R"(WITH s AS (SELECT pid FROM pg_stat_activity
                WHERE datname = current_database() AND pid NOT IN (%1))
            SELECT (SELECT count(*) FROM s) + (SELECT count(*) FROM pg_locks WHERE pid IN (SELECT pid FROM s)))")
                               .arg(before))
                    .toInt();
    }
    return kept;
}

// Records every loan query window that shows, and closes it at once.
class QueryWindowsShown : public QObject
{
public:
    QueryWindowsShown() { qApp->installEventFilter(this); }
    ~QueryWindowsShown() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName().endsWith(u"find"_s, Qt::CaseInsensitive)) {
            if (auto *d = qobject_cast<QDialog *>(watched); d && d->isWindow()) {
                shown << d->objectName();
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

} // namespace

class TestLoanQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void conditionNeverLoosensTheJoin()
    {
        QueryHome h;
        Loans l(h.db);
        MessagesRecorder::Scope rec;
        auto *w = h.window<TfrmbooklendFind>("frmbooklendFind");
        condition(u"书籍名称 like '%x%' or 读者姓名='张三'"_s);
        w->SpeedButton19Click();
        QCOMPARE(pairs(w->DBGridEh1), (QStringList { u"R1-B3"_s, u"R2-B1"_s }));
        QCOMPARE(footerOf(w->DBGridEh1, u"书籍编号"_s), u"2"_s);

        // A field two of the tables have is named with its table.
        condition(u"读者资料.备注信息 = 'n' or 书籍资料.备注信息 = 'n'"_s);
        Db::exec(h.db, u"UPDATE \"读者资料\" SET \"备注信息\" = 'n' WHERE \"读者编号\" = 'R2'"_s);
        w->SpeedButton19Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        QVERIFY(rec->entries.isEmpty());
    }

    void searchesByNumber()
    {
        QueryHome h;
        Loans l(h.db);
        MessagesRecorder::Scope rec;
        auto *w = h.window<TfrmbooklendFind>("frmbooklendFind");
        w->Edit1->setText(u"  "_s);
        w->SpeedButton1Click();
        w->Edit2->setText(QString());
        w->SpeedButton2Click();
        QCOMPARE(rec->texts(), (QStringList { u"请输入书籍编号！"_s, u"请输入读者编号！"_s }));
        QVERIFY(!w->DBGridEh1->isOpen());

        w->Edit1->setText(u"b1"_s);
        w->SpeedButton1Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        // A book without an open loan: nothing, and a count of 0.
        w->Edit1->setText(u"B2"_s);
        w->SpeedButton1Click();
        QCOMPARE(w->DBGridEh1->loadedRows(), 0);
        QCOMPARE(footerOf(w->DBGridEh1, u"书籍编号"_s), u"0"_s);
        w->Edit2->setText(u"r1"_s);
        w->SpeedButton2Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R1-B3"_s });

        // Overdue: due yesterday, not due today.
        w->SpeedButton3Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        w->SpeedButton20Click();
        QCOMPARE(column(w->DBGridEh1, u"读者编号"_s), (QStringList { u"R1"_s, u"R2"_s }));
        QVERIFY(!h.window<Tfrmbookreturnfind>("frmbookreturnfind")->SpeedButton3);
    }

    void titleClickSortsEveryLoanNotTheRowsFetched()
    {
        QueryHome h;
        MessagesRecorder::Scope rec;
        {
            Db::Transaction tr(h.db);
            fixture::addReader(h.db, u"R1"_s, u"张三"_s);
            for (int i = 1; i <= 450; ++i) {
                const qint64 id = addBook(h.db, u"B%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"书"_s);
                fixture::lend(h.db, false, u"R1"_s, id, QDate(2024, 1, 1).addDays(i % 100));
            }
            tr.commit();
        }
        auto *w = h.window<TfrmbooklendFind>("frmbooklendFind");
        w->SpeedButton20Click();
        QVERIFY(w->DBGridEh1->loadedRows() < 450);
        sortBy(w->DBGridEh1, u"书籍编号"_s, Qt::DescendingOrder);
        QCOMPARE(w->DBGridEh1->value(0, u"书籍编号"_s).toString(), u"B450"_s);
        // The latest loan day is that of B099, B199, B299 and B399.
        sortBy(w->DBGridEh1, u"借阅日期"_s, Qt::DescendingOrder);
        QStringList top;
        for (int r = 0; r < 4; ++r)
            top << w->DBGridEh1->value(r, u"书籍编号"_s).toString();
        top.sort();
        QCOMPARE(top, (QStringList { u"B099"_s, u"B199"_s, u"B299"_s, u"B399"_s }));
        QCOMPARE(column(w->DBGridEh1, u"书籍编号"_s).size(), 450);
        QVERIFY(rec->entries.isEmpty());
    }

    void returnsLeaveOutRowsWithoutReaderOrItem()
    {
        QueryHome h;
        Loans l(h.db);
        fixture::addReader(h.db, u"R9"_s, u"已删"_s);
        const qint64 gone = addBook(h.db, u"B9"_s, u"已删"_s);
        addReturn(h.db, false, u"R1"_s, l.b2, QDate(2024, 5, 10), 1.5, 0.3);
        addReturn(h.db, false, u"R2"_s, l.b2, QDate(2024, 5, 9), 2, 0);
        addReturn(h.db, false, u"R9"_s, l.b2, QDate(2024, 5, 10), 7, 0);
        addReturn(h.db, false, u"R1"_s, gone, QDate(2024, 5, 10), 7, 0);
        Db::exec(h.db, u"DELETE FROM \"读者资料\" WHERE \"读者编号\" = 'R9'"_s);
        Db::exec(h.db, u"DELETE FROM \"书籍资料\" WHERE \"ID\" = ?"_s, { gone });

        auto *w = h.window<Tfrmbookreturnfind>("frmbookreturnfind");
        w->SpeedButton20Click();
        QCOMPARE(pairs(w->DBGridEh1), (QStringList { u"R1-B2"_s, u"R2-B2"_s }));
        QCOMPARE(footerOf(w->DBGridEh1, u"罚款金额"_s), u"3.50"_s);
        QCOMPARE(footerOf(w->DBGridEh1, u"租金金额"_s), u"0.30"_s);

        // 今日归还图书: today's returns, by reader, under the day's caption.
        runCommand<Tfrmbookreturnfind>("N131", [](Tfrmbookreturnfind *w) {
            QCOMPARE(w->windowTitle(), u"【2024-05-10】 归还图书"_s);
            QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R1-B2"_s });
        });
    }

    // A title click on the return date or on the fine reads its first page
    // (the top rows by that field, as the grid asks for them) from an index,
    // either way round: no sort of the whole history.
    void sortedReturnsStartFromAnIndex_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("index");
        const QString byDate = u"ix_书籍归还清单_归还日期_书籍索引_读者索引"_s;
        const QString byFine = u"ix_书籍归还清单_罚款金额"_s;
        QTest::newRow("return date, ascending") << u"归还日期"_s << false << byDate;
        QTest::newRow("return date, descending") << u"归还日期"_s << true << byDate;
        QTest::newRow("fine, ascending") << u"罚款金额"_s << false << byFine;
        QTest::newRow("fine, descending") << u"罚款金额"_s << true << byFine;
    }

    void sortedReturnsStartFromAnIndex()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QString, index);
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const bool sqlite = Dialect::of(db).isSqlite();
        const QString sql = reports::LoanQueries::all(reports::LoanProfile::bookReturns()).sql;
        QStringList fields;
        QList<bool> text;
        {
            QSqlQuery q = Db::exec(db, sql + Dialect::limitOffset(1, 0));
            for (int i = 0; i < q.record().count(); ++i) {
                fields << q.record().fieldName(i);
                text << (q.record().field(i).metaType().id() == QMetaType::QString);
            }
        }
        const int f = int(fields.indexOf(field));
        const std::optional<QString> order = GridSort::orderBy(db, sql, fields, f, text.at(f), descending);
        QVERIFY(order);
        const QString first = GridSort::firstRowsSql(sql, *order) + Dialect::limitOffset(200, 0);
        // An empty table sorts at no cost: PostgreSQL is told to avoid a sort
        // where it can, so the plan shows whether it can.
        if (!sqlite)
            Db::exec(db, u"SET enable_sort = off"_s);
        QString plan;
        QSqlQuery p = Db::exec(db, (sqlite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + first);
        while (p.next())
            plan += p.value(sqlite ? 3 : 0).toString() + u'\n';
        QVERIFY2(plan.contains(index) && !plan.contains(sqlite ? u"TEMP B-TREE"_s : u"Sort"_s),
                 qPrintable(plan));
    }

    // The return history's footers read the join as a plain count and sums
    // would: without the window's order neither engine sorts the rows, or
    // reads them one by one in that order, before it adds them up.
    void returnFootersReadTheJoinUnsorted()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        GridFooters::Source source;
        source.db = db;
        source.sql = reports::LoanQueries::all(reports::LoanProfile::bookReturns()).sql;
        {
            QSqlQuery q = Db::exec(db, source.sql + Dialect::limitOffset(1, 0));
            for (int i = 0; i < q.record().count(); ++i)
                source.fields << q.record().fieldName(i);
        }
        source.columns = { GridColumn::of(u"书籍编号"_s).withFooter(GridColumn::Footer::Count) };
        for (const QString &sum : { u"书籍价格"_s, u"租金金额"_s, u"罚款金额"_s })
            source.columns
                << GridColumn::of(sum).withFormat(u"￥,0.00"_s).withFooter(GridColumn::Footer::Sum);
        for (const GridColumn &c : std::as_const(source.columns))
            source.columnField << int(source.fields.indexOf(c.field));
        GridFooters footers;
        footers.refresh(source);
        QCOMPARE(footers.totalRows(), 0);
        // On SQLite the window's select left as a sub-select of its own shows
        // by its name; on PostgreSQL a sort shows, once joins that sort are
        // ruled out.
        const bool sqlite = Dialect::of(db).isSqlite();
        if (!sqlite)
            Db::exec(db, u"SET enable_mergejoin = off"_s);
        QString plan;
        QSqlQuery p = Db::exec(db, (sqlite ? u"EXPLAIN QUERY PLAN "_s : u"EXPLAIN "_s) + footers.statement());
        while (p.next())
            plan += p.value(sqlite ? 3 : 0).toString() + u'\n';
        QVERIFY2(!plan.contains(u"tsg_rows"_s) && !plan.contains(u"Sort"_s), qPrintable(plan));
    }

    // A closed window keeps its rows for the next showing, but nothing beside
    // the main connection: the sorted rows held for it or the sort still
    // running for them, footers still being worked out, and on PostgreSQL
    // their sessions and locks go at once.
    void closingLetsGoOfWhatTheGridHolds_data()
    {
        QTest::addColumn<bool>("stillSorting");
        QTest::newRow("held") << false;
        QTest::newRow("still sorting") << true;
    }

    void closingLetsGoOfWhatTheGridHolds()
    {
        QFETCH(bool, stillSorting);
        QueryHome h;
        auto *w = h.window<Tfrmbookreturnfind>("frmbookreturnfind");
        const QSqlDatabase db = w->database();
        const bool postgres = Dialect::of(db).isPostgres();
        if (stillSorting && !postgres)
            QSKIP("a statement on another connection cannot be held up here on SQLite");
        fixture::addReader(db, u"R1"_s, u"张三"_s);
        const QString before = postgres ? sessionsNow(db) : QString();
        reports::Query query {
            uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
            SELECT "读者资料"."读者编号" AS "读者编号", "读者资料"."读者编号" || '-' || (1000 - i) AS "书籍编号"
            FROM n CROSS JOIN "读者资料")"_s,
            {}
        };
        if (stillSorting) {
            // Every statement but the main connection's waits: the footers
            // and the sort to be held run on connections of their own.
            query.sql += uR"( WHERE pg_backend_pid() = ? OR pg_sleep(3600)::text = '')"_s;
            query.binds = { Db::scalar(db, u"SELECT pg_backend_pid()"_s) };
        }
        GridQueryModel *m = w->DBGridEh1->queryModel();
        m->setChunkSize(50, 50);
        w->show();
        QVERIFY(w->openQuery(query));
        if (!stillSorting)
            QCOMPARE(w->DBGridEh1->totalRows(), 500);
        sortBy(w->DBGridEh1, u"书籍编号"_s, Qt::AscendingOrder);
        if (stillSorting) {
            QVERIFY(Waits::untilWorkerStatement(db, u"tsg_sorted_"_s));
        } else {
            m->fetchMore({}); // from the held rows, which stay
            QVERIFY(QTest::qWaitFor([m] { return m->loadedRows() > 50; }, Waits::kLimitMs));
        }
        QVERIFY(keptBeside(db, before) > 0);
        const int loaded = m->loadedRows();
        const QString first = w->DBGridEh1->value(0, u"书籍编号"_s).toString();
        QCOMPARE(first, u"R1-500"_s);
        w->close();
        QVERIFY(QTest::qWaitFor([&] { return keptBeside(db, before) == 0; }, Waits::kLimitMs));

        // Shown again: the same rows, and the rest follow in their order.
        w->show();
        QCOMPARE(m->loadedRows(), loaded);
        QCOMPARE(w->DBGridEh1->value(0, u"书籍编号"_s).toString(), first);
        if (stillSorting) {
            QVERIFY(m->footersPending()); // stopped at the close, worked out again
        } else {
            QCOMPARE(w->DBGridEh1->totalRows(), 500);
            const QStringList numbers = column(w->DBGridEh1, u"书籍编号"_s);
            QStringList sorted = numbers;
            sorted.sort();
            QCOMPARE(numbers.size(), 500);
            QCOMPARE(numbers, sorted);
        }
        w->close();
        QVERIFY(QTest::qWaitFor([&] { return keptBeside(db, before) == 0; }, Waits::kLimitMs));
    }

    void periodicalWindowsStartEmpty()
    {
        QueryHome h;
        fixture::addReader(h.db, u"R1"_s, u"张三"_s);
        const qint64 q = fixture::addPeriodical(h.db, u"Q1"_s, u"读者文摘"_s);
        fixture::lend(h.db, true, u"R1"_s, q, QDate(2024, 5, 10));
        runCommand<Tfrmqikanlendfind>("N129", [](Tfrmqikanlendfind *w) {
            QCOMPARE(w->windowTitle(), u"【2024-05-10】 借出期刊"_s);
            QCOMPARE(column(w->DBGridEh1, u"期刊编号"_s), QStringList { u"Q1"_s });
        });
        auto *w = h.window<Tfrmqikanlendfind>("frmqikanlendfind");
        w->Edit1->setText(u"Q1"_s);
        w->Edit2->setText(u"R1"_s);
        runCommand<Tfrmqikanlendfind>("N45", [](Tfrmqikanlendfind *w) {
            QCOMPARE(w->windowTitle(), u"期刊借阅查询"_s);
            QVERIFY(w->Edit1->text().isEmpty() && w->Edit2->text().isEmpty());
            QCOMPARE(w->DBGridEh1->loadedRows(), 1);
        });
        MessagesRecorder::Scope rec;
        w->SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入期刊编号！"_s });
        QVERIFY(h.window<Tfrmqikanreturnfind>("frmqikanreturnfind"));
    }

    void cardReadSearchesTheReader()
    {
        QueryHome h;
        Loans l(h.db);
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        sim.setCard(QByteArray("R2\0", 3));
        InstallSettings::instance().setCardLibrary(DeviceSim::library(u"tsg_card_sim"_s));
        circulation::CardDevices::bind();
        auto *w = h.window<TfrmbooklendFind>("frmbooklendFind");
        w->BitBtn6Click();
        QCOMPARE(w->Edit2->text(), u"R2"_s);
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        sim.setResult(u"card"_s, u"HCE300_Read"_s, 5);
        w->BitBtn6Click();
        QCOMPARE(rec->texts(), QStringList { u"初始化失败！"_s });
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        InstallSettings::instance().setCardLibrary(QString());
        circulation::CardDevices::bind();
    }

    void bookAndReaderListsOpenTheQueries()
    {
        QueryHome h;
        Loans l(h.db);
        addReturn(h.db, false, u"R1"_s, l.b2, QDate(2024, 5, 1));
        catalogue::registerAll();
        circulation::registerAll();
        Tdm::instance().ListMode = u"0"_s;
        frmmain()->applyRights(OperatorRights::all());
        MessagesRecorder::Scope rec;

        auto *books = h.window<Tfrmbook>("frmbook");
        books->show();
        QCoreApplication::processEvents();
        QVERIFY(books->N18->isEnabled() && books->N20->isEnabled());
        auto select = [books](const QString &number) {
            for (int r = 0; r < books->DBGridEh1->loadedRows(); ++r) {
                if (books->DBGridEh1->value(r, u"书籍编号"_s).toString() == number)
                    books->DBGridEh1->setCurrentRow(r);
            }
        };
        select(u"B2"_s);
        books->N18Click();
        QCOMPARE(rec->texts(), QStringList { u"此书正在馆内！"_s });
        bool shown = false;
        onShown<TfrmbooklendFind>(&shown, [](TfrmbooklendFind *w) {
            QCOMPARE(w->windowTitle(), u"书籍借阅查询"_s);
            QCOMPARE(w->Edit1->text(), u"B1"_s);
            QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-B1"_s });
        });
        select(u"B1"_s);
        books->N18Click();
        QVERIFY(shown);
        onShown<Tfrmbookreturnfind>(&shown, [](Tfrmbookreturnfind *w) {
            QCOMPARE(w->windowTitle(), u"书籍归还查询"_s);
            QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R1-B2"_s });
        });
        select(u"B2"_s);
        books->N20Click();
        QVERIFY(shown);
        books->hide();

        // The reader list: the reader's open loans, the number kept in Edit2.
        auto *readers = h.window<Tfrmreader>("frmreader");
        readers->FormShow();
        QVERIFY(readers->selectNumber(u"R1"_s));
        onShown<TfrmbooklendFind>(&shown, [](TfrmbooklendFind *w) {
            QCOMPARE(w->Edit2->text(), u"R1"_s);
            QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R1-B3"_s });
        });
        readers->showLoans();
        QVERIFY(shown);
    }

    // The lists of 系统管理 open the loan queries of 系统查询 only with that
    // right: without it their items look disabled and neither a click nor
    // the handler opens a query.
    void theListsOpenTheQueriesOnlyWithTheQueryRight()
    {
        QueryHome h;
        Loans l(h.db);
        catalogue::registerAll();
        circulation::registerAll();
        Tdm::instance().ListMode = u"0"_s;
        OperatorRights rights = OperatorRights::all();
        rights.systemQuery = false;
        frmmain()->applyRights(rights);
        MessagesRecorder::Scope rec;
        QueryWindowsShown watch;

        auto *books = h.window<Tfrmbook>("frmbook");
        books->show();
        QCoreApplication::processEvents();
        for (int r = 0; r < books->DBGridEh1->loadedRows(); ++r) {
            if (books->DBGridEh1->value(r, u"书籍编号"_s).toString() == u"B1"_s)
                books->DBGridEh1->setCurrentRow(r);
        }
        QCOMPARE(books->DBGridEh1->currentValue(u"书籍编号"_s).toString(), u"B1"_s);
        emit books->PopupMenu4->aboutToShow();
        QVERIFY(!books->N18->isEnabled());
        QVERIFY(!books->N20->isEnabled());
        books->N18->trigger();
        books->N20->trigger();
        books->N18Click();
        books->N20Click();
        books->hide();

        auto *readers = h.window<Tfrmreader>("frmreader");
        readers->FormShow();
        QVERIFY(readers->selectNumber(u"R1"_s));
        auto *menu = readers->findChild<QMenu *>(u"PopupMenu1"_s);
        QVERIFY(menu);
        emit menu->aboutToShow();
        QAction *loans = nullptr;
        QAction *history = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->objectName() == u"N2"_s)
                loans = a;
            else if (a->objectName() == u"N3"_s)
                history = a;
        }
        QVERIFY(loans && history);
        QVERIFY(!loans->isEnabled());
        QVERIFY(!history->isEnabled());
        loans->trigger();
        history->trigger();
        readers->showLoans();
        readers->showHistory();
        Waits::settle();
        QCOMPARE(watch.shown, QStringList());
        QCOMPARE(rec->entries.size(), 0);

        // With the right back, the same items are on again.
        frmmain()->applyRights(OperatorRights::all());
        emit menu->aboutToShow();
        QVERIFY(loans->isEnabled() && history->isEnabled());
        emit books->PopupMenu4->aboutToShow();
        QVERIFY(books->N18->isEnabled() && books->N20->isEnabled());
    }
};

QTEST_MAIN(TestLoanQueries)
#include "tst_loanqueries.moc"
