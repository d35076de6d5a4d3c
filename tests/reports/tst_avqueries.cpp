/*
 * Checks the loan and return query windows for 音像制品 items. The helpers write items and loan or
 * return rows straight into the tables, then the tests press the windows' buttons and read the
 * grid back as sorted reader-item pairs. Both tests guard the same rule from two sides: a row
 * whose item or reader does not exist stays out, whether everything is listed or a typed condition
 * is applied.
 */
#include <QtTest>

#include "QueryFixture.h"
#include "core/find/TfrmFindTy.h"
#include "reports/queries/yinxiangFindDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace queries;
using namespace Qt::StringLiterals;
using reports::TfrmYinxiangLendFind;
using reports::TfrmYinXiangReturnFind;

namespace {

qint64 addItem(const QSqlDatabase &db, const QString &number, const QString &title, double price)
{
    fixture::insertRow(db, u"音像制品"_s,
                       { { u"编号"_s, number }, { u"名称"_s, title }, { u"价格"_s, price } });
    // The insert leaves ID to the database, so it is read back by 编号; each item in a test
    // therefore needs its own number.
    return Db::scalar(db, u"SELECT \"ID\" FROM \"音像制品\" WHERE \"编号\" = ?"_s, { number }).toLongLong();
}

void addRow(const QSqlDatabase &db, bool returned, const QString &reader, qint64 item)
{
    QVariantMap row { { u"读者索引"_s, reader },
                      { u"音像索引"_s, item },
                      { u"借阅日期"_s, QDate(2024, 5, 1) },
                      { u"操作员"_s, u"admin"_s } };
    // An open loan carries a due date, a return its date and the days out: 1 May to 9 May gives 8.
    if (returned) {
        row.insert(u"归还日期"_s, QDate(2024, 5, 9));
        row.insert(u"借出天数"_s, 8);
    } else {
        row.insert(u"应还日期"_s, QDate(2027, 1, 26));
    }
    fixture::insertRow(db, returned ? u"音像归还清单"_s : u"音像借阅清单"_s, row);
}

QStringList pairs(DBGridEh *grid)
{
    // column() fetches all rows first, so the row numbers used below are loaded ones.
    const QStringList readers = column(grid, u"读者编号"_s);
    QStringList out;
    for (int r = 0; r < readers.size(); ++r)
        out << readers[r] + u"-"_s + grid->value(r, u"编号"_s).toString();
    out.sort();
    return out;
}

} // namespace

class TestAvQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void loansAndReturnsJoinTheirItemAndReader()
    {
        QueryHome h;
        fixture::addReader(h.db, u"R1"_s, u"张三"_s);
        fixture::addReader(h.db, u"R2"_s, u"李四"_s);
        const qint64 a = addItem(h.db, u"YX1"_s, u"英语"_s, 12.5);
        const qint64 b = addItem(h.db, u"YX2"_s, u"数学"_s, 3);
        const qint64 c = addItem(h.db, u"YX3"_s, u"无人借"_s, 1);
        // This item must exist long enough to get an ID for its loan; deleting it afterwards
        // leaves that loan without an item.
        const qint64 gone = addItem(h.db, u"YX9"_s, u"删掉"_s, 1);
        addRow(h.db, false, u"R1"_s, a);
        addRow(h.db, false, u"R2"_s, b);
        addRow(h.db, false, u"R2"_s, gone);
        addRow(h.db, false, u"NOBODY"_s, a);
        addRow(h.db, true, u"R1"_s, b);
        Db::exec(h.db, u"DELETE FROM \"音像制品\" WHERE \"ID\" = ?"_s, { gone });
        MessagesRecorder::Scope rec;

        auto *w = h.window<TfrmYinxiangLendFind>("frmYinxiangLendFind");
        QVERIFY(!w->SpeedButton13->isVisibleTo(w));
        QVERIFY(!w->SpeedButton3);
        w->SpeedButton20Click();
        // A loan whose item or reader is gone is listed by no query.
        QCOMPARE(pairs(w->DBGridEh1), (QStringList { u"R1-YX1"_s, u"R2-YX2"_s }));
        // Two loans count, 12.50 + 3.00 = 15.50. If the NOBODY loan of YX1 slipped in, the sum
        // would be 28.00.
        QCOMPARE(footerOf(w->DBGridEh1, u"编号"_s), u"2"_s);
        QCOMPARE(footerOf(w->DBGridEh1, u"价格"_s), u"15.50"_s);

        // An item with no open loan: an empty grid whose footers show 0.
        w->Edit1->setText(u"yx3"_s);
        w->SpeedButton1Click();
        QCOMPARE(w->DBGridEh1->loadedRows(), 0);
        QCOMPARE(footerOf(w->DBGridEh1, u"编号"_s), u"0"_s);
        QCOMPARE(footerOf(w->DBGridEh1, u"价格"_s), u"0.00"_s);
        w->Edit1->clear();
        w->SpeedButton1Click();
        // The recorder has run since before the first query, so this also shows that the earlier
        // searches gave no message, the empty result included.
        QCOMPARE(rec->texts(), QStringList { u"请输入编号！"_s });

        // Reopening keeps the last result and empties both edits.
        w->Edit2->setText(u"r2"_s);
        w->SpeedButton2Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R2-YX2"_s });
        // The handler has to be set before the command runs, because the window is modal and the
        // handler is what closes it.
        ModalDriver::onNext<TfrmYinxiangLendFind>([](TfrmYinxiangLendFind *shown) {
            QVERIFY(shown->Edit2->text().isEmpty());
            QCOMPARE(pairs(shown->DBGridEh1), QStringList { u"R2-YX2"_s });
            QCOMPARE(shown->windowTitle(), u"音像、资料、物品借出查询"_s);
            shown->reject();
        });
        QVERIFY(WindowRegistry::instance().run(u"N182"_s));

        auto *r = h.window<TfrmYinXiangReturnFind>("frmYinXiangReturnFind");
        r->SpeedButton20Click();
        QCOMPARE(pairs(r->DBGridEh1), QStringList { u"R1-YX2"_s });
        QCOMPARE(r->DBGridEh1->value(0, u"借出天数"_s).toInt(), 8);
        Q_UNUSED(c);
    }

    void conditionNeverLoosensTheJoin()
    {
        QueryHome h;
        fixture::addReader(h.db, u"R1"_s, u"张三"_s);
        const qint64 a = addItem(h.db, u"YX1"_s, u"英语"_s, 1);
        addRow(h.db, false, u"R1"_s, a);
        addRow(h.db, false, u"GONE"_s, a);
        auto *w = h.window<TfrmYinxiangLendFind>("frmYinxiangLendFind");
        ModalDriver::onNext<TfrmFindTy>([](TfrmFindTy *f) {
            // The GONE loan is of 英语 too, so its item meets the first half of the condition. OR
            // binds looser than AND: without brackets around the typed text, either half could let
            // rows past the join.
            f->findChild<QPlainTextEdit *>(u"Memo1"_s)->setPlainText(u"名称 = '英语' or 读者姓名 = '张三'"_s);
            f->SpeedButton5Click();
        });
        w->SpeedButton19Click();
        QCOMPARE(pairs(w->DBGridEh1), QStringList { u"R1-YX1"_s });
    }
};

QTEST_MAIN(TestAvQueries)
#include "tst_avqueries.moc"
