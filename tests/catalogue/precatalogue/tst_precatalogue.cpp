/*
 * Tests the pre-catalogue table 书籍预编, both through the functions of PreCatalogue and through its
 * window TfrmbookYb. init() gives each test a new database and home folder; rows go in with addRow
 * and are read back with isbns(), so the checks rest on stored data as well as on the grid. Two
 * helpers play the operator: type() sets a cell through the grid's model, and typeKeys() sends key
 * events to the widget that has the focus. The tests cover the batch ISBN fix, editing in place,
 * and the search, mark and delete commands.
 */
#include <QtTest>

#include "BookFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "Waits.h"
#include "catalogue/items/GridRowEditor.h"
#include "catalogue/precatalogue/PreCatalogue.h"
#include "catalogue/precatalogue/bookybDlg.h"
#include "core/Home.h"
#include "core/grid/DBGridEh.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace catalogue;

namespace {

void addRow(const QSqlDatabase &db, const QString &isbn, const QString &title)
{
    fixture::insertRow(db, u"书籍预编"_qs, { u"标准ISBN"_qs, u"书籍名称"_qs }, { isbn, title });
}

// Sorted by ID, so the list follows the order in which the rows were added and a test can pick a
// row by its position.
QStringList isbns(const QSqlDatabase &db)
{
    QSqlQuery q = Db::exec(db, u"SELECT \"标准ISBN\" FROM \"书籍预编\" ORDER BY \"ID\""_qs);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Looks the column up by its field, so the tests do not depend on the order of the columns; -1
// means that no column shows the field.
int columnOf(DBGridEh *grid, const QString &field)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->queryModel()->column(c).field == field)
            return c;
    }
    return -1;
}

// Passes by the cell editor, so the result is the model's own answer on whether the cell may be
// changed. A false is expected for another row while one is pending.
bool type(DBGridEh *grid, int row, const QString &field, const QString &text)
{
    return grid->model()->setData(grid->model()->index(row, columnOf(grid, field)), text);
}

// Collects the item views' complaints of editors they do not own.
QStringList g_editorWarnings;
// A Qt message handler is a plain function and cannot carry state, so the texts go into a global
// list. Messages that do not match are dropped while it is installed.
void keepEditorWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && (text.contains(u"commitData"_qs) || text.contains(u"closeEditor"_qs)))
        g_editorWarnings << text;
}

// Keys as the operator types them: each to the widget that has the focus.
void typeKeys(const QString &text)
{
    // The focus is asked for again at each character, because the first key can open an editor in
    // the cell, which then takes the keys that follow.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The cell has to lie wholly inside the viewport; one cut off at the edge does not count.
bool shown(DBGridEh *grid, const QModelIndex &index)
{
    return index.isValid() && grid->viewport()->rect().contains(grid->visualRect(index));
}

} // namespace

class TestPreCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Home::setDir(t->dir());
    }
    void cleanup()
    {
        // The handle has to be let go before the TestDb behind it is destroyed, so these two lines
        // cannot change places.
        db = QSqlDatabase();
        t.reset();
    }

    void batchIsbnFixTouchesOnlyHyphenatedIsbns()
    {
        // 7-111-07234-5 drops its check digit and gains 978, giving 978711107234. Weighted 1 and 3
        // in turn, the digits add up to 92, so the new check digit is 8 and the result
        // 9787111072348. 7-5-12 has hyphens but is too short for an ISBN and stays, and 7111072345
        // stays because it has no hyphens.
        const QStringList before { u"7-111-07234-5"_qs, u"7-5-12"_qs,     u"978-7-111-07234-8"_qs,
                                   u"9787111072348"_qs, u"7111072345"_qs, QString() };
        for (const QString &isbn : before)
            addRow(db, isbn, u"书"_qs);
        int total = 0;
        int last = 0;
        // The result counts the rows changed, which is 2, while the two callbacks count the rows
        // looked at, which is 6.
        QCOMPARE(PreCatalogue::normalizeIsbns(
                     db, [&](int n) { total = n; }, [&](int i) { last = i; }),
                 2);
        QCOMPARE(total, 6);
        QCOMPARE(last, 6);
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(isbns(db),
                 (QStringList { u"9787111072348"_qs, u"7-5-12"_qs, u"9787111072348"_qs, u"9787111072348"_qs,
                                u"7111072345"_qs, QString() }));
    }

    // A row that cannot be written stops the fix with its error and its row;
    // the rows converted before it stay converted.
    void batchIsbnFixKeepsWhatItConvertedBeforeAFailure()
    {
        // The ISBN-10 and the ISBN-13 of one book both become 9787111072348:
        // the second cannot be stored beside the first.
        Db::exec(db, u"CREATE UNIQUE INDEX \"预编ISBN唯一\" ON \"书籍预编\" (\"标准ISBN\")"_qs);
        const QStringList before { u"7-5-12"_qs, u"7-111-07234-5"_qs, u"978-7-111-07234-8"_qs,
                                   u"978-7-5600-1234-0"_qs };
        for (const QString &isbn : before)
            addRow(db, isbn, u"书"_qs);
        try {
            PreCatalogue::normalizeIsbns(db);
            QFAIL("the third row was written");
        } catch (const DbError &e) {
            // The number counts the rows looked at and not those converted: 7-5-12 is left alone
            // but still counts as the first, so the refused row is the third.
            QVERIFY2(e.message().startsWith(u"第3条记录（标准ISBN：978-7-111-07234-8）无法修改："_qs),
                     qPrintable(e.message()));
        }
        QCOMPARE(isbns(db),
                 (QStringList { u"7-5-12"_qs, u"9787111072348"_qs, u"978-7-111-07234-8"_qs,
                                u"978-7-5600-1234-0"_qs }));

        // The window shows the error; what it converted is kept.
        MessagesRecorder::Scope rec;
        TfrmbookYb w;
        w.setDatabase(db);
        w.show();
        // Puts the hyphens back into the second row, so the run started from the window again has
        // something to convert before it meets the same failure.
        Db::exec(db, u"UPDATE \"书籍预编\" SET \"标准ISBN\" = ? WHERE \"标准ISBN\" = ?"_qs,
                 { u"7-111-07234-5"_qs, u"9787111072348"_qs });
        w.N4Click();
        QVERIFY2(rec->texts().last().startsWith(u"第3条记录"_qs), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Error);
        QCOMPARE(isbns(db).at(1), u"9787111072348"_qs);
    }

    void rowsAreEditedInPlaceAndSavedWhole()
    {
        addRow(db, u"9787111072348"_qs, u"旧书"_qs);
        MessagesRecorder::Scope rec;
        TfrmbookYb w;
        w.setDatabase(db);
        w.show();
        DBGridEh *g = w.DBGridEh1;
        QCOMPARE(g->totalRows(), 1);

        w.SpeedButton14Click();
        // The new row stands below the stored one at index 1, while the table still holds a single
        // row until the save.
        QCOMPARE(g->currentRow(), 1);
        QCOMPARE(g->currentIndex().column(), columnOf(g, u"标准ISBN"_qs));
        QVERIFY(type(g, 1, u"标准ISBN"_qs, u"7-5-12"_qs));
        QVERIFY(type(g, 1, u"书籍名称"_qs, u"新书"_qs));
        // The grid accepts this text, but the price column of the database does not, which is what
        // makes the save below fail.
        QVERIFY(type(g, 1, u"书籍价格"_qs, u"二十元"_qs));
        // Another row cannot be typed into while this one is pending.
        QVERIFY(!type(g, 0, u"书籍名称"_qs, u"别的"_qs));

        // A refused save shows the database's error and keeps what was typed.
        w.SpeedButton15Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.at(0).icon, Messages::Icon::Error);
        QCOMPARE(PreCatalogue::table(), u"书籍预编"_qs);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍预编\""_qs).toInt(), 1);
        QVERIFY(w.rowEditor()->editing());
        QCOMPARE(g->value(1, u"书籍名称"_qs).toString(), u"新书"_qs);

        // Only the price is typed again. The ISBN and the title that reach the table are the ones
        // entered before the refused save.
        QVERIFY(type(g, 1, u"书籍价格"_qs, u"20.5"_qs));
        w.SpeedButton15Click();
        QVERIFY(!w.rowEditor()->editing());
        QCOMPARE(isbns(db), (QStringList { u"9787111072348"_qs, u"7-5-12"_qs }));
        // The ID comes from the database, so a positive value shows that the grid row was
        // completed after the insert.
        QVERIFY(g->value(1, u"ID"_qs).toLongLong() > 0);

        // An edit of a stored row is written when the cursor leaves it.
        g->setCurrentRow(0);
        QVERIFY(type(g, 0, u"作者信息"_qs, u"路遥"_qs));
        g->setCurrentRow(1);
        QCOMPARE(Db::scalar(db, u"SELECT \"作者信息\" FROM \"书籍预编\" WHERE \"书籍名称\" = '旧书'"_qs)
                     .toString(),
                 u"路遥"_qs);

        // Cancel in the delete question keeps the row; a new row left unsaved goes with the window.
        rec->answers.enqueue(Messages::Answer::No);
        // The question is asked inside this call, so its answer had to be queued beforehand.
        w.SpeedButton16Click();
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍预编\""_qs).toInt(), 2);
        w.SpeedButton14Click();
        QVERIFY(type(g, 2, u"书籍名称"_qs, u"未保存"_qs));
        w.close();
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍预编\""_qs).toInt(), 2);
    }

    // "添加" below a grid fuller than the window scrolls to the new row and
    // gives it the keys; what is typed goes into it, one row after another,
    // and no editor is left behind for the grid to complain of.
    void anAddedRowIsShownAndTakesTheKeys()
    {
        // Five padded digits after 97870000 give 13 in all, from 9787000000000 to 9787000000039.
        for (int i = 0; i < 40; ++i)
            addRow(db, u"97870000%1"_qs.arg(i, 5, 10, QLatin1Char('0')), u"旧书"_qs);
        MessagesRecorder::Scope rec;
        g_editorWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepEditorWarnings);
        TfrmbookYb w;
        w.setDatabase(db);
        w.resize(900, 500);
        w.show();
        w.activateWindow();
        // focusWidget() is null while no window of the program has the focus, so keys can be sent
        // only from here on.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DBGridEh *g = w.DBGridEh1;
        // From the second pass on, the button is pressed while the row before is still open, so
        // adding has to store that row first. The save button is clicked just once, for the last
        // of the three.
        for (const QString &isbn : { u"7-5-12"_qs, u"7-5-13"_qs, u"7-5-14"_qs }) {
            QTest::mouseClick(w.SpeedButton14, Qt::LeftButton);
            QCOMPARE(g->currentIndex().column(), columnOf(g, u"标准ISBN"_qs));
            QVERIFY(shown(g, g->currentIndex()));
            // The focus may arrive after the click has returned, so the check is repeated until it
            // holds. It may be on the grid itself or on an editor inside it.
            QTRY_VERIFY(g->isAncestorOf(QApplication::focusWidget()) || g->hasFocus());
            typeKeys(isbn);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to 书籍名称
            Waits::settle();
            QCOMPARE(g->currentIndex().column(), columnOf(g, u"书籍名称"_qs));
            typeKeys(u"new"_qs);
        }
        QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
        Waits::settle();
        // Put back before the checks, so that their own output goes through the usual handler
        // again.
        qInstallMessageHandler(previous);
        QVERIFY2(g_editorWarnings.isEmpty(), qPrintable(g_editorWarnings.join(u'\n')));
        QCOMPARE(rec->entries.size(), 0);
        // Skips the forty rows added at the start, which have the lower IDs.
        QCOMPARE(isbns(db).mid(40), (QStringList { u"7-5-12"_qs, u"7-5-13"_qs, u"7-5-14"_qs }));
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍预编\" WHERE \"书籍名称\" = 'new'"_qs).toInt(),
                 3);
    }

    void quickSearchAndMarks()
    {
        addRow(db, u"9787111072348"_qs, u"数据库原理"_qs);
        addRow(db, u"9787302000000"_qs, u"数据结构"_qs);
        MessagesRecorder::Scope rec;
        TfrmbookYb w;
        w.setDatabase(db);
        w.show();
        // 7111 stands in the middle of 9787111072348, so the ISBN search matches parts of a
        // number. RadioButton2 then switches to the title.
        w.Edit1->setText(u"7111"_qs);
        w.SpeedButton1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 1);
        w.RadioButton2->setChecked(true);
        w.Edit1->setText(u"数据"_qs);
        w.SpeedButton1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 2);
        // Without the check mark a part is no longer enough: both titles begin with 数据, yet
        // neither is found.
        w.CheckBox1->setChecked(false);
        w.SpeedButton1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 0);
        w.Edit1->clear();
        w.SpeedButton1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入查询内容！"_qs });

        // N2Click marks the rows and N1Click lists the marked ones, so both show; after N3Click
        // has cleared the marks the same list is empty.
        w.N2Click();
        w.N1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 2);
        w.N3Click();
        w.N1Click();
        QCOMPARE(w.DBGridEh1->totalRows(), 0);
        PreCatalogue::markAll(db, true);
        w.SpeedButton20Click();
        // Drops the earlier request for input, so the two entries counted below belong to the
        // delete command alone.
        rec->clear();
        w.SpeedButton17Click();
        QCOMPARE(rec->entries.size(), 2);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍预编\""_qs).toInt(), 0);
    }
};

QTEST_MAIN(TestPreCatalogue)
#include "tst_precatalogue.moc"
