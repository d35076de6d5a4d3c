/*
 * Drives the periodical list window and the dialogs opened from it against a test database,
 * checking both what the widgets show and what the tables hold. A test builds its own Windows,
 * fills the tables and then shows the list or runs a window command, so the window meets data that
 * is already there. Answers to confirmation questions go into the recorder's queue before the
 * click that asks them, and dialog callbacks are registered before the call that opens the dialog.
 * The clock is pinned around each test, which makes default dates predictable.
 */
#include <QtTest>

#include "QikanWindows.h"
#include "core/Clock.h"
#include "core/DateField.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace catalogue;
using qikan::Windows;

namespace {

// True needs all four buttons enabled. A mixed state gives false just as four disabled buttons do,
// so a negated check shows that at least one button is off.
bool paging(TfrmqiKan *list)
{
    const bool on = list->Button2->isEnabled();
    return on == list->Button3->isEnabled() && on == list->Button4->isEnabled()
            && on == list->Button5->isEnabled()
        ? on
        : false;
}

// Keeps the confirmations in the order they were asked and drops other kinds of message, so one
// string comparison checks wording, number and order together. With no confirmation the result is
// empty.
QString confirmsOf(const MessagesRecorder &rec)
{
    QStringList out;
    for (const auto &e : rec.entries) {
        if (e.kind == QStringLiteral("confirm"))
            out << e.text;
    }
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestQikanList : public QObject
{
    Q_OBJECT
private slots:
    // Data added in this slot is global to Qt Test: the tests run once for each global row,
    // multiplied by their own data rows where they have a _data slot.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // newPeriodicalFromTheMainWindow expects this very day in the date field of the add dialog.
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    // Qt Test calls cleanup after a failed test too, so the pinned time does not outlive the test.
    void cleanup() { Clock::reset(); }

    void pagesAndTotals_data()
    {
        QTest::addColumn<int>("oneToOne");
        QTest::addColumn<QString>("lent");
        QTest::addColumn<QString>("remaining");
        // 25 rows, every fifth lent: by status 5 lent / 20 in; by the counts
        // (two copies each, one left of the lent ones) 5 / 45.
        QTest::newRow("一对一 1") << 1 << u"5"_qs << u"20"_qs;
        // The remaining figure is what separates the two settings: here it adds up copies, 20 rows
        // with 2 left plus 5 rows with 1 left, giving 45, while the lent figure is 5 either way.
        QTest::newRow("一对一 0") << 0 << u"5"_qs << u"45"_qs;
    }
    void pagesAndTotals()
    {
        QFETCH(int, oneToOne);
        QFETCH(QString, lent);
        QFETCH(QString, remaining);
        Windows w(oneToOne);
        const QList<qint64> ids = qikan::addNumbered(w.db, 25);
        for (int i = 0; i < ids.size(); ++i) {
            // True for i = 0, 5, 10, 15 and 20, five of the 25 rows.
            const bool out = i % 5 == 0;
            // Prices count per copy, not per row: 25 rows of 2 copies make the 50 in Label17, and
            // 50 times 1.5 gives the 75.00 in Label7. Counted by rows it would be 37.50.
            Db::exec(w.db,
                     u"UPDATE \"期刊资料\" SET \"在馆状态\" = ?, \"馆藏总量\" = 2, \"馆内剩余\" = ?, "
                     u"\"期刊价格\" = 1.5 "
                     "WHERE \"ID\" = ?"_qs,
                     { out ? u"借出"_qs : u"在馆"_qs, out ? 1 : 2, ids.at(i) });
        }
        MessagesRecorder::Scope rec;
        w.showList();
        TfrmqiKan *list = w.list;
        QCOMPARE(list->Label4->text(), u"25"_qs);
        QCOMPARE(list->Label17->text(), u"50"_qs);
        QCOMPARE(list->Label9->text(), lent);
        QCOMPARE(list->Label12->text(), remaining);
        QCOMPARE(list->Label7->text(), u"￥ 75.00"_qs);
        // Ten rows to a page: 25 rows fill pages of 10, 10 and 5.
        QCOMPARE(list->Label15->text(), u"1/3"_qs);
        QCOMPARE(w.column(u"期刊编号"_qs), qikan::numbers(1, 10));
        QVERIFY(paging(list));

        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QCOMPARE(list->Label15->text(), u"2/3"_qs);
        QCOMPARE(w.column(u"期刊编号"_qs), qikan::numbers(11, 20));
        QTest::mouseClick(list->Button3, Qt::LeftButton); // page 1 by the first-page query
        QCOMPARE(list->Label15->text(), u"1/3"_qs);
        QCOMPARE(w.column(u"期刊编号"_qs), qikan::numbers(1, 10));
        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QTest::mouseClick(list->Button4, Qt::LeftButton); // from page 2: the last page
        QCOMPARE(list->Label15->text(), u"3/3"_qs);
        QCOMPARE(w.column(u"期刊编号"_qs), qikan::numbers(21, 25));
        // Going forward from the last page must leave the list where it is.
        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QCOMPARE(list->Label15->text(), u"3/3"_qs);

        // The emptiness test trims, the condition keeps the spaces.
        list->RadioButton1->setChecked(true);
        list->CheckBox1->setChecked(false);
        // With CheckBox1 off the whole value has to match. The text is not blank once trimmed, so
        // the search runs, but its spaces keep it from equalling Q05. An empty result reads 1/0:
        // the page number stays 1 while the page count is 0.
        list->Edit1->setText(u" Q05 "_qs);
        QTest::keyClick(list->Edit1, Qt::Key_Return);
        QCOMPARE(list->TotalRows, 0);
        QCOMPARE(list->Label15->text(), u"1/0"_qs);
        QVERIFY(!paging(list));
        list->Edit1->setText(u"Q05"_qs);
        list->SpeedButton1Click();
        QCOMPARE(w.column(u"期刊编号"_qs), QStringList { u"Q05"_qs });
        QCOMPARE(list->Label15->text(), u"1/1"_qs);
        list->RadioButton3->setChecked(true);
        // Checked, the box turns the search into a partial match, here on the title, which is why
        // one search text finds seven rows.
        list->CheckBox1->setChecked(true);
        list->Edit1->setText(u"刊2"_qs);
        list->SpeedButton1Click();
        QCOMPARE(list->TotalRows, 7); // 刊2, 刊20 .. 刊25
        QVERIFY(rec->entries.isEmpty());
        // A blank search is refused with a message before any query, so the seven rows of the
        // previous search must still be in place.
        list->Edit1->setText(u"   "_qs);
        list->SpeedButton1Click();
        QCOMPARE(rec->lastText(), u"请输入查询内容！"_qs);
        QCOMPARE(list->TotalRows, 7);

        // As many rows as a page: one page, no paging.
        Db::exec(w.db, u"DELETE FROM \"期刊资料\" WHERE \"ID\" > ?"_qs, { ids.at(9) });
        list->SpeedButton20Click();
        QCOMPARE(list->Label15->text(), u"1/1"_qs);
        QVERIFY(!paging(list));
    }

    // Starts from a list without rows, where totals, paging and details have nothing to work on,
    // then adds issues and filters them through the class tree.
    void emptyTableAndTree()
    {
        Windows w;
        fixture::clearClasses(w.db);
        fixture::addClass(w.db, u"图书类型"_qs, 1, 0, u"TP3"_qs, u"计算技术"_qs);
        fixture::syncIds(w.db, u"图书类型"_qs);
        MessagesRecorder::Scope rec;
        w.showList();
        TfrmqiKan *list = w.list;
        QCOMPARE(list->Label4->text(), u"0"_qs);
        QCOMPARE(list->Label15->text(), u"1/0"_qs);
        QVERIFY(!paging(list));
        // Without a current issue the detail grids are not opened at all, which is a different
        // state from open and empty.
        QVERIFY(!list->DBGridEh2->isOpen() && !list->DBGridEh3->isOpen());
        QVERIFY(list->Image1->isHidden());

        // These rows arrive after the list was shown, so the tree click has to query again. The
        // codes test a prefix match: TP3 and TP31 begin with the class code, TP4 shares just two
        // letters with it, and T is shorter than it.
        for (const char *code : { "TP3", "TP31", "TP4", "T" })
            qikan::add(w.db, { { u"中图分类"_qs, QString::fromUtf8(code) } });
        // A tree item's text is the class code and name joined by an asterisk. The recursive flag
        // finds the item at whatever depth it sits.
        const auto found
            = list->TreeView1->findItems(u"TP3*计算技术"_qs, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        list->TreeView1->setCurrentItem(found.first());
        list->TreeView1Click();
        QCOMPARE(w.column(u"中图分类"_qs), (QStringList { u"TP3"_qs, u"TP31"_qs }));
        QVERIFY(rec->entries.isEmpty());
    }

    void deleteAsks_data()
    {
        QTest::addColumn<int>("oneToOne");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("firstAnswer");
        QTest::addColumn<bool>("lentQuestion");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("in, yes") << 1 << u"在馆"_qs << 1 << true << false << true;
        QTest::newRow("in, no") << 1 << u"在馆"_qs << 1 << false << false << false;
        QTest::newRow("lent, no") << 1 << u"借出"_qs << 0 << false << true << false;
        QTest::newRow("lent, yes yes") << 1 << u"借出"_qs << 0 << true << true << true;
        // With oneToOne 0 the status text is ignored and the counts decide. This row says in the
        // library but has 0 of 1 copies left, so it asks the lent question; the next row says lent
        // with 1 of 1 left and does not.
        QTest::newRow("counts differ") << 0 << u"在馆"_qs << 0 << true << true << true;
        QTest::newRow("counts equal") << 0 << u"借出"_qs << 1 << true << false << true;
    }
    void deleteAsks()
    {
        QFETCH(int, oneToOne);
        QFETCH(QString, status);
        QFETCH(int, remaining);
        QFETCH(bool, firstAnswer);
        QFETCH(bool, lentQuestion);
        QFETCH(bool, deleted);
        // Two rows to a page: the four numbered issues fill pages 1 and 2, and X1 is alone on page
        // 3. That is why row 0 after the jump to the last page is the one to delete.
        Windows w(oneToOne, 2);
        qikan::addNumbered(w.db, 4);
        const qint64 id = qikan::add(w.db,
                                     { { u"期刊编号"_qs, u"X1"_qs },
                                       { u"期刊名称"_qs, u"读者"_qs },
                                       { u"在馆状态"_qs, status },
                                       { u"馆藏总量"_qs, 1 },
                                       { u"馆内剩余"_qs, remaining } });
        MessagesRecorder::Scope rec;
        w.showList();
        w.list->Button5Click(); // the last page, where X1 is
        w.list->DBGridEh1->setCurrentRow(0);
        QCOMPARE(w.list->DBGridEh1->currentValue(u"ID"_qs).toLongLong(), id);
        // The first answer goes to whichever question comes first. The spare Yes serves the delete
        // question after an accepted lent question and stays unused when just one question is
        // asked.
        rec->answers << (firstAnswer ? Messages::Answer::Yes : Messages::Answer::No) << Messages::Answer::Yes;
        w.list->SpeedButton16Click();
        // Lent and accepted expects both texts joined by the bar, lent and refused the first
        // alone, and an issue that is not lent the delete question alone.
        QString expected = lentQuestion ? u"此期刊已经被借出！是否继续删除？"_qs : QString();
        if (!lentQuestion || firstAnswer)
            expected += QString(lentQuestion ? u"|"_qs : QString()) + u"是否确定删除期刊：《读者》？"_qs;
        QCOMPARE(confirmsOf(*rec), expected);
        QCOMPARE(qikan::count(w.db, u"期刊资料"_qs, u"\"ID\" = ?"_qs, { id }), deleted ? 0 : 1);
        // Deleting an issue here must not leave a record in 期刊注销, whatever was answered.
        QCOMPARE(qikan::count(w.db, u"期刊注销"_qs), 0);
        // The list is reloaded at page 1 whatever the answer, unless the lent
        // question was refused.
        QCOMPARE(w.list->CurrentPage, lentQuestion && !firstAnswer ? 3 : 1);
        QCOMPARE(w.list->TotalRows, deleted ? 4 : 5);
    }

    void marksAndDeleteMarked()
    {
        Windows w(1, 3);
        const QList<qint64> ids = qikan::addNumbered(w.db, 5);
        MessagesRecorder::Scope rec;
        w.showList();
        TfrmqiKan *list = w.list;
        // The marks are written straight to the table, on Q02 of page 1 and Q05 of page 2, so the
        // filter has to look beyond the page on display.
        Db::exec(w.db, u"UPDATE \"期刊资料\" SET \"选中\" = ? WHERE \"ID\" IN (?, ?)"_qs,
                 { true, ids.at(1), ids.at(4) });

        // Leaving page 1 first makes the later 2/2 meaningful: it shows that the filter did not
        // reset the paging label.
        list->Button4Click();
        list->N8->trigger(); // the marked rows only; the paging bar stays
        QCOMPARE(w.column(u"期刊编号"_qs), (QStringList { u"Q02"_qs, u"Q05"_qs }));
        QCOMPARE(list->Label15->text(), u"2/2"_qs);
        QCOMPARE(list->Label4->text(), u"5"_qs);

        // The second question refused: nothing goes.
        rec->answers << Messages::Answer::Yes << Messages::Answer::No;
        // Both questions need a Yes. This run is refused at the second one, the next is accepted,
        // so the recorder ends up with the same pair of texts twice.
        list->SpeedButton17Click();
        QCOMPARE(qikan::count(w.db, u"期刊资料"_qs), 5);
        rec->answers << Messages::Answer::Yes << Messages::Answer::Yes;
        list->SpeedButton17Click();
        QCOMPARE(confirmsOf(*rec),
                 u"是否确定批量删除所选中的记录？|请再次确认是否批量删除所选中的记录？删除后将不能恢复！|"
                 "是否确定批量删除所选中的记录？|请再次确认是否批量删除所选中的记录？删除后将不能恢复！"_qs);
        QCOMPARE(w.column(u"期刊编号"_qs), (QStringList { u"Q01"_qs, u"Q03"_qs, u"Q04"_qs }));
        QCOMPARE(qikan::count(w.db, u"期刊注销"_qs), 0);

        // N10 marks the three rows that are left and N12 clears them again; both are checked in
        // the table, not in the grid.
        list->N10->trigger();
        QCOMPARE(qikan::count(w.db, u"期刊资料"_qs, u"\"选中\" = ?"_qs, { true }), 3);
        list->N12->trigger();
        QCOMPARE(qikan::count(w.db, u"期刊资料"_qs, u"\"选中\" = ?"_qs, { true }), 0);

        // Pinyin initials of the trimmed titles; an empty title is left alone.
        Db::exec(w.db, u"UPDATE \"期刊资料\" SET \"期刊名称\" = ? WHERE \"ID\" = ?"_qs,
                 { u" 读者 "_qs, ids.at(0) });
        // The X planted here tells a skipped row from one overwritten with an empty result.
        Db::exec(w.db, u"UPDATE \"期刊资料\" SET \"期刊名称\" = NULL, \"拼音\" = 'X' WHERE \"ID\" = ?"_qs,
                 { ids.at(2) });
        rec->answers << Messages::Answer::Yes;
        list->N14->trigger();
        QCOMPARE(books::valueOf(w.db, u"期刊资料"_qs, u"拼音"_qs, u"\"ID\" = ?"_qs, { ids.at(0) }).toString(),
                 u"DZ"_qs);
        QCOMPARE(books::valueOf(w.db, u"期刊资料"_qs, u"拼音"_qs, u"\"ID\" = ?"_qs, { ids.at(2) }).toString(),
                 u"X"_qs);
    }

    // Follows the current row into its details: the first issue has a loan and a picture file, the
    // second has neither, so moving between them must empty the grid and hide the image.
    void detailOfTheCurrentRow()
    {
        Windows w;
        const qint64 id = qikan::add(w.db, { { u"期刊编号"_qs, u"Q1"_qs }, { u"图片"_qs, u"q1.png"_qs } });
        qikan::add(w.db, { { u"期刊编号"_qs, u"Q2"_qs }, { u"图片"_qs, u"../missing.png"_qs } });
        // QImage::save does not create directories, so the folder has to exist before the picture
        // is written.
        QDir().mkpath(w.home.path(u"bookpic"_qs));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(w.home.path(u"bookpic/q1.png"_qs)));
        fixture::insertRow(w.db, u"读者资料"_qs, { u"读者编号"_qs, u"读者姓名"_qs },
                           { u"R1"_qs, u"李四"_qs });
        // The loan points at the issue by its ID and at the reader by number. The name expected in
        // DBGridEh2 therefore comes from the reader table, not from the operator stored here.
        fixture::insertRow(w.db, u"期刊借阅清单"_qs, { u"读者索引"_qs, u"期刊索引"_qs, u"操作员"_qs },
                           { u"R1"_qs, id, u"张三"_qs });
        MessagesRecorder::Scope rec;
        w.showList();
        QCOMPARE(w.column(w.list->DBGridEh2, u"读者姓名"_qs), QStringList { u"李四"_qs });
        QVERIFY(!w.list->Image1->isHidden());
        w.list->DBGridEh1->setCurrentRow(1);
        QCOMPARE(w.list->DBGridEh2->loadedRows(), 0);
        QVERIFY(w.list->Image1->isHidden());
        QVERIFY(rec->entries.isEmpty());
    }

    // "添加目录" three times Yes: three rows of the issue, the contents
    // window never shown; "目录管理" lists that issue and keeps added rows.
    void contentsFromTheList()
    {
        Windows w;
        qikan::addNumbered(w.db, 2);
        MessagesRecorder::Scope rec;
        w.showList();
        int shown = 0;
        bool contentsSeen = false;
        // A std::function, so that the lambda can call itself: each callback serves one dialog and
        // registers its successor. The counter goes up while the title is set, so passes 1 and 2
        // answer Yes and pass 3 answers No and registers nothing.
        std::function<void()> fill = [&] {
            books::onDialog<TfrmAddQikanMulu>([&](TfrmAddQikanMulu *d) {
                // Accumulated over the passes, so a single sighting of the contents window in any
                // of them fails the test.
                contentsSeen = contentsSeen || w.contents->isVisible();
                QCOMPARE(d->windowTitle(), u"添加期刊目录"_qs);
                QCOMPARE(d->DBEdit1->text(), u"刊1"_qs);
                QCOMPARE(d->DBEdit2->text(), u"1"_qs);
                d->DBEdit3->setText(u"文章%1"_qs.arg(++shown));
                rec->answers << (shown < 3 ? Messages::Answer::Yes : Messages::Answer::No);
                d->BitBtn1Click();
                if (shown < 3)
                    fill();
            });
        };
        fill();
        w.list->N2->trigger();
        QCOMPARE(shown, 3);
        QVERIFY(!contentsSeen);
        QCOMPARE(qikan::count(w.db, u"期刊目录"_qs, u"\"期刊名称\" = ? AND \"期刊刊次\" = ?"_qs,
                              { u"刊1"_qs, u"1"_qs }),
                 3);
        QCOMPARE(rec->texts(), QStringList {});

        // A row of another issue, there to prove that the contents window filters by the issue
        // selected in the list.
        fixture::insertRow(w.db, u"期刊目录"_qs, { u"期刊名称"_qs, u"期刊刊次"_qs, u"标题"_qs },
                           { u"刊2"_qs, u"2"_qs, u"别的"_qs });
        books::onDialog<TfrmqikanMulu>([&](TfrmqikanMulu *c) {
            QCOMPARE(w.column(c->DBGridEh1, u"标题"_qs),
                     (QStringList { u"文章1"_qs, u"文章2"_qs, u"文章3"_qs }));
            // A search that leaves one row, then an add: the new row stays.
            c->Edit1->setText(u"文章2"_qs);
            c->SpeedButton9Click();
            QCOMPARE(c->DBGridEh1->loadedRows(), 1);
            books::onDialog<TfrmAddQikanMulu>([&](TfrmAddQikanMulu *d) {
                d->DBEdit1->setText(u"刊1"_qs);
                d->DBEdit2->setText(u"1"_qs);
                d->DBEdit3->setText(u" "_qs); // a space is a title
                rec->answers << Messages::Answer::No;
                d->BitBtn1Click();
            });
            c->SpeedButton1Click();
            // The added row does not match the search for 文章2, yet it has to stay visible beside
            // the row that does.
            QCOMPARE(w.column(c->DBGridEh1, u"标题"_qs), (QStringList { u"文章2"_qs, u" "_qs }));
            // Lifts the issue filter as well as the search: three titles from the dialogs, the one
            // of 刊2 and the one just added make five.
            c->SpeedButton5Click();
            QCOMPARE(c->DBGridEh1->loadedRows(), 5);
            c->close();
        });
        w.list->DBGridEh1->setCurrentRow(0);
        w.list->N3->trigger();
    }

    void newPeriodicalFromTheMainWindow()
    {
        Windows w;
        qikan::addNumbered(w.db, 3);
        MessagesRecorder::Scope rec;
        QString caption;
        QString state;
        // Starts at a value no grid can report, so the later comparison with 0 also fails if the
        // dialog callback did not run.
        int rows = -1;
        books::onDialog<TfrmAddqikan>([&](TfrmAddqikan *d) {
            caption = d->windowTitle();
            // Read while the dialog is open, because cancelling ends the edit. The parts run
            // together as the status, 1, 1 and the pinned date, hence 在馆112024-06-01.
            state = w.list->EditRow.value(u"在馆状态"_qs).toString() + d->DBEdit12->text()
                + d->DBEdit13->text() + d->DBDateTimeEditEh1->date().toString(Qt::ISODate);
            rows = w.list->DBGridEh1->loadedRows();
            d->BitBtn2Click();
        });
        QVERIFY(WindowRegistry::instance().run(u"N32"_qs));
        QCOMPARE(caption, u"添加新期刊资料"_qs);
        QCOMPARE(state, u"在馆112024-06-01"_qs);
        // Three issues are in the table, yet the grid holds none: the command opens the add dialog
        // without loading or showing the list.
        QCOMPARE(rows, 0);
        QVERIFY(!w.list->isVisible());
        QVERIFY(!w.list->EditRow.isEditing());
        QVERIFY(WindowRegistry::instance().hasCommand(u"N6"_qs));
    }
};

QTEST_MAIN(TestQikanList)
#include "tst_qikanlist.moc"
