/*
 * Drives the book list window and its dialogs through real widgets, then checks both what the
 * screen shows and what the database tables hold. A test typically builds a Windows fixture in
 * full or light mode, stores its books, opens a MessagesRecorder scope and only then shows the
 * list, so messages raised while loading are caught too. Answers, file names and dialog handlers
 * have to be in place before the command that uses them, because the checks follow directly after
 * that command. The clock is pinned around each test, and frmlogin()->OneToOne is shared state
 * that decides whether status or copy counts tell that a book is out.
 */
#include <QtTest>

#include "BookWindows.h"
#include "Waits.h"
#include "catalogue/books/BookWriteOff.h"
#include "catalogue/pictures/showpicDlg.h"
#include "catalogue/trees/ClassTree.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/TfrmDaoChu.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/yulanDlg.h"
#include "shell/mainDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace catalogue;
using books::Windows;

namespace {

// Builds the expected number column for an inclusive range. The width of 2 is a minimum: 7 becomes
// B07, while 300 becomes B300 uncut. A range whose start is above its end gives an empty list.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// Not the opposite of pagingDisabled(): with only some of the four buttons enabled both return
// false, so either check pins down all four.
bool pagingEnabled(Tfrmbook *list)
{
    return list->Button2->isEnabled() && list->Button3->isEnabled() && list->Button4->isEnabled()
        && list->Button5->isEnabled();
}

bool pagingDisabled(Tfrmbook *list)
{
    return !list->Button2->isEnabled() && !list->Button3->isEnabled() && !list->Button4->isEnabled()
        && !list->Button5->isEnabled();
}

// Searches all levels for an item whose whole text matches, and gives the first one found or null.
// Class items read as code, asterisk, name, so the caller passes that complete text.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Asks the model, not the painted widget. A cell without a background yields an empty variant and
// therefore an invalid QColor, which is how the tests recognise an uncoloured cell.
QColor background(Tfrmbook *list, int row, int column)
{
    return list->DBGridEh1->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
}

// Counts questions only; notices and errors recorded in between add 0, so a count of 2 means that
// the user was really asked twice.
int confirmations(const MessagesRecorder &rec)
{
    int n = 0;
    for (const auto &e : rec.entries)
        n += e.kind == QStringLiteral("confirm");
    return n;
}

} // namespace

class TestBookList : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global data: Qt Test repeats each test function for every one of them,
    // multiplied by the function's own rows where it has a _data companion.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // A fixed day lets the tests compare the write-off date and the date preset of a new book with
    // 2024-06-01.
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    // Qt Test calls this after a failed test as well, so the pinned time does not leak into the
    // next one.
    void cleanup() { Clock::reset(); }

    void pagesOfTwentyFiveBooks_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("light") << false;
    }
    void pagesOfTwentyFiveBooks()
    {
        QFETCH(bool, full);
        Windows w(full);
        books::addNumberedBooks(w.db, 25);
        MessagesRecorder::Scope rec;
        w.showList();
        Tfrmbook *list = w.list;
        // The page size is ten here: 25 books make pages 1 to 10, 11 to 20 and 21 to 25, hence
        // three pages.
        QCOMPARE(list->Label15->text(), u"1/3"_qs);
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(1, 10));
        QVERIFY(pagingEnabled(list));
        // The modes show the number of books in different labels, Label4 in the full mode and
        // Label2 in the light one.
        QCOMPARE((full ? list->Label4 : list->Label2)->text(), u"25"_qs);

        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QCOMPARE(list->Label15->text(), u"2/3"_qs);
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(11, 20));
        QTest::mouseClick(list->Button3, Qt::LeftButton);
        QCOMPARE(list->Label15->text(), u"1/3"_qs);
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(1, 10));
        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QTest::mouseClick(list->Button4, Qt::LeftButton);
        QCOMPARE(list->Label15->text(), u"3/3"_qs);
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(21, 25));
        QTest::mouseClick(list->Button4, Qt::LeftButton); // stays on the last page
        QCOMPARE(list->Label15->text(), u"3/3"_qs);
        QTest::mouseClick(list->Button2, Qt::LeftButton);
        // Button5 must end on the last, shorter page of five books, whichever page the click
        // before it left.
        QTest::mouseClick(list->Button5, Qt::LeftButton);
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(21, 25));

        // A filter that matches nothing.
        list->RadioButton1->setChecked(true);
        // Unticked, the search wants the whole value. That is why B07 further down finds exactly
        // one book.
        list->CheckBox1->setChecked(false);
        list->Edit1->setText(u"ZZZ"_qs);
        QTest::keyClick(list->Edit1, Qt::Key_Return);
        // Zero books give a page count of 0 while the page number stays at 1, so the label reads
        // 1/0 and not 0/0.
        QCOMPARE(list->Label15->text(), u"1/0"_qs);
        QCOMPARE(list->DBGridEh1->loadedRows(), 0);
        QVERIFY(pagingDisabled(list));
        QCOMPARE(list->PageCount, 0);

        // One page or less: label 1/1, no paging.
        list->Edit1->setText(u"B07"_qs);
        list->SpeedButton1Click();
        QCOMPARE(list->Label15->text(), u"1/1"_qs);
        QVERIFY(pagingDisabled(list));
        // Neither the empty result nor the single page may raise a message; the recorder has been
        // listening since before the list was shown.
        QVERIFY(rec->texts().isEmpty());

        // The panels of the mode.
        QCOMPARE(list->Panel4->isVisible(), full);
        QCOMPARE(list->Panel5->isVisible(), full);
        QCOMPARE(list->Label7->isVisible(), full);
        QCOMPARE(list->Label2->isVisible(), !full);
    }

    void titleClickSortsTheWholePage()
    {
        // A page larger than one fetch block: the sort covers the page and only the page.
        Windows w(true, 300);
        // With 300 rows to a page, 450 books fill one page and half of a second.
        books::addNumberedBooks(w.db, 450);
        MessagesRecorder::Scope rec;
        w.showList();
        DBGridEh *grid = w.list->DBGridEh1;
        QCOMPARE(w.list->Label15->text(), u"1/2"_qs);
        // Proves that the grid has fetched only part of the page. Sorting just the loaded rows
        // would then miss B300, which the checks below expect on top.
        QVERIFY(grid->loadedRows() < 300);
        // The column is looked up by field name, so the test does not depend on the column layout;
        // -1 remains if the field is absent.
        int number = -1;
        const GridColumns cols = grid->columns();
        for (int c = 0; c < cols.size(); ++c) {
            if (cols.at(c).field == u"书籍编号"_qs)
                number = c;
        }
        QVERIFY(number >= 0);
        grid->DBGridEh1TitleClick(number);
        // The second click turns the order to descending. Ascending order would look the same as
        // the initial order by ID and would prove nothing.
        grid->DBGridEh1TitleClick(number);
        QCOMPARE(grid->queryModel()->sortOrder(), Qt::DescendingOrder);
        // B300 and not B450 comes first, since the second page takes no part in the sort. The
        // expected order is numeric: compared as plain text, B99 would stand before B300.
        QCOMPARE(grid->value(0, u"书籍编号"_qs).toString(), u"B300"_qs);
        QCOMPARE(grid->currentRow(), 0);
        QStringList expected = numbers(1, 300);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(w.column(u"书籍编号"_qs), expected);
        // The next page is the next 300 books by ID again.
        QTest::mouseClick(w.list->Button4, Qt::LeftButton);
        // Loading another page drops the sort of the previous one; otherwise this page would come
        // out descending.
        QCOMPARE(w.column(u"书籍编号"_qs), numbers(301, 450));
        QVERIFY(rec->texts().isEmpty());
    }

    void totalsOfTheFullMode()
    {
        Windows w(true);
        auto add = [&](const QString &title, const QString &status, int total, int remaining, double price) {
            books::addBook(w.db,
                           { { u"书籍名称"_qs, title },
                             { u"在馆状态"_qs, status },
                             { u"藏书总量"_qs, total },
                             { u"馆内剩余"_qs, remaining },
                             { u"书籍价格"_qs, price } });
        };
        add(u"甲"_qs, u"在馆"_qs, 3, 2, 1000);
        add(u"甲"_qs, u"借出"_qs, 1, 0, 20.25);
        add(u"乙"_qs, u"在馆"_qs, 1, 1, 5);
        MessagesRecorder::Scope rec;
        w.showList();
        Tfrmbook *list = w.list;
        // The three rows give 3 books and 3 + 1 + 1 = 5 copies. By status two are in the library
        // and one is lent, and the two distinct titles make 2 kinds. The price is weighted by
        // copies: 3 × 1000 + 1 × 20.25 + 1 × 5 = 3025.25.
        QCOMPARE(list->Label4->text(), u"3"_qs);
        QCOMPARE(list->Label17->text(), u"5"_qs);
        QCOMPARE(list->Label12->text(), u"2"_qs);
        QCOMPARE(list->Label9->text(), u"1"_qs);
        QCOMPARE(list->Label14->text(), u"2"_qs);
        QCOMPARE(list->Label7->text(), u"￥ 3,025.25"_qs);

        // The page of a new filter is in the grid before its totals are counted.
        QStringList atPage;
        // Takes a snapshot at the moment the signal fires. The expected pair is 1 loaded row
        // beside the old count of 3, which shows that the grid is filled before the totals are
        // renewed.
        const auto c = connect(list, &PagedListWindow::pageLoaded, [&] {
            atPage = { QString::number(list->DBGridEh1->loadedRows()), list->Label4->text() };
        });
        list->elseFind(ListFilter::of(u"\"书籍名称\" = ?"_qs, { u"乙"_qs }));
        // The lambda holds references to locals of this test, and later calls of elseFind() would
        // overwrite the snapshot, so the connection ends here.
        disconnect(c);
        QCOMPARE(atPage, (QStringList { u"1"_qs, u"3"_qs }));
        QCOMPARE(list->Label4->text(), u"1"_qs);
        QCOMPARE(list->Label15->text(), u"1/1"_qs);

        // By the counts, and a filter matching nothing: blank counts, price 0.
        frmlogin()->OneToOne = 0;
        list->elseFind({});
        // With OneToOne at 0 the copies are summed instead of the status: 2 + 0 + 1 = 3 remain in
        // the library, and 5 - 3 = 2 are out.
        QCOMPARE(list->Label9->text(), u"2"_qs);
        QCOMPARE(list->Label12->text(), u"3"_qs);
        list->elseFind(ListFilter::of(u"\"书籍名称\" = ?"_qs, { u"丙"_qs }));
        QCOMPARE(list->Label9->text(), QString());
        QCOMPARE(list->Label12->text(), QString());
        QCOMPARE(list->Label7->text(), u"￥ 0.00"_qs);

        // A grouping naming a missing column is reported; the list still shows.
        list->KindCondition = u"[书籍名称],[没有的列]"_qs;
        list->elseFind({});
        // Exactly one entry since the recorder was opened, so the earlier filters, including the
        // one matching nothing, raised no message either.
        QCOMPARE(rec->entries.size(), 1);
        QVERIFY(rec->lastText().contains(u"没有的列"_qs));
        QCOMPARE(list->Label14->text(), QString());
        QCOMPARE(list->DBGridEh1->loadedRows(), 3);

        // A filter that cannot be read is said once, not again by the totals.
        rec->clear();
        QVERIFY(!list->elseFind(ListFilter::of(u"no_such_column = ?"_qs, { 1 })));
        // KindCondition still names the missing column, so running the totals would add a message
        // of its own. A single text shows that they are skipped once the page cannot be read.
        QCOMPARE(rec->texts().size(), 1);
    }

    void treeAndQuickSearch()
    {
        Windows w(false);
        // The classes have to be stored before the list is shown, because the tree is built and
        // saved at that point. The second class has the first as its parent.
        fixture::clearClasses(w.db);
        fixture::addClass(w.db, u"图书类型"_qs, 1, 0, u"T"_qs, u"工业技术"_qs);
        fixture::addClass(w.db, u"图书类型"_qs, 2, 1, u"TP3"_qs, u"计算技术"_qs);
        fixture::syncIds(w.db, u"图书类型"_qs);
        // The codes and ISBNs are chosen to overlap in part: TP3 is a prefix of TP31 but not of
        // TP4, and 302 occurs in three of the ISBNs, once near the end.
        for (const auto &[code, isbn] :
             QList<std::pair<QString, QString>> { { u"TP3"_qs, u"9787302111111"_qs },
                                                  { u"TP31"_qs, u"9787302222222"_qs },
                                                  { u"TP4"_qs, u"9787111333333"_qs },
                                                  { u"T"_qs, u"9787111302999"_qs } })
            books::addBook(w.db, { { u"中图分类"_qs, code }, { u"标准ISBN"_qs, isbn } });
        MessagesRecorder::Scope rec;
        w.showList();
        Tfrmbook *list = w.list;
        QVERIFY(QFile::exists(w.home.path(u"excel/tree.txt"_qs))); // built and saved

        QTreeWidgetItem *tp3 = node(list->TreeView1, u"TP3*计算技术"_qs);
        QVERIFY(tp3);
        list->TreeView1->setCurrentItem(tp3);
        list->TreeView1Click();
        // A class selects by prefix, so TP3 also brings in TP31. The class T above it covers all
        // four books.
        QCOMPARE(w.column(u"中图分类"_qs), (QStringList { u"TP3"_qs, u"TP31"_qs }));
        list->TreeView1->setCurrentItem(node(list->TreeView1, u"T*工业技术"_qs));
        list->TreeView1Click();
        QCOMPARE(list->TotalRows, 4);

        // Fuzzy ISBN search: a part anywhere; not ticked: the whole ISBN.
        list->RadioButton4->setChecked(true);
        // The blanks around the text must be trimmed before the search; with them no ISBN would
        // match.
        list->Edit1->setText(u" 302 "_qs);
        list->SpeedButton1Click();
        QCOMPARE(list->TotalRows, 3);
        list->CheckBox1->setChecked(false);
        list->SpeedButton1Click();
        // The same 302 now has to equal a complete ISBN, which none does.
        QCOMPARE(list->TotalRows, 0);
        list->Edit1->setText(u"9787111333333"_qs);
        list->SpeedButton1Click();
        QCOMPARE(w.column(u"中图分类"_qs), QStringList { u"TP4"_qs });

        // "显示全部" clears the filter.
        QTest::mouseClick(list->SpeedButton20, Qt::LeftButton);
        QCOMPARE(list->TotalRows, 4);
        QVERIFY(list->FilterText.isEmpty());

        list->Edit1->setText(u"  "_qs);
        list->SpeedButton1Click();
        // Blank input is refused with a message, and the list keeps its four books instead of
        // searching for an empty text.
        QCOMPARE(rec->lastText(), u"请输入查询内容！"_qs);
        QCOMPARE(list->TotalRows, 4);
    }

    // The builder's condition is kept whole: its "or" does not swallow the
    // status tests of the totals.
    void conditionBuilderFilter()
    {
        Windows w(true);
        // Counts by status, so the two labels checked below depend on the status tests that are
        // combined with the builder's condition.
        frmlogin()->OneToOne = 1;
        books::addBook(w.db, { { u"书籍名称"_qs, u"甲"_qs }, { u"在馆状态"_qs, u"在馆"_qs } });
        books::addBook(w.db, { { u"书籍名称"_qs, u"乙"_qs }, { u"在馆状态"_qs, u"借出"_qs } });
        books::addBook(w.db, { { u"书籍名称"_qs, u"丙"_qs }, { u"在馆状态"_qs, u"借出"_qs } });
        MessagesRecorder::Scope rec;
        w.showList();
        // Has to be registered before the click, since the lines after the click already read the
        // filtered list.
        books::onDialog<TfrmFindTy>([](TfrmFindTy *f) {
            f->findChild<QPlainTextEdit *>(u"Memo1"_qs)
                ->setPlainText(u"书籍名称 = '甲' or 书籍名称 = '乙'"_qs);
            f->SpeedButton5Click();
        });
        w.list->SpeedButton19Click();
        QCOMPARE(w.list->TotalRows, 2);
        // Shows that the condition is bracketed. With a bare "title 1 or title 2 and lent", the
        // "and" would bind first, the first book would count as lent although it is in the
        // library, and this label would read 2.
        QCOMPARE(w.list->Label9->text(), u"1"_qs);
        QCOMPARE(w.list->Label12->text(), u"1"_qs);
        QCOMPARE(w.column(u"书籍名称"_qs), (QStringList { u"甲"_qs, u"乙"_qs }));

        // Cancelled: the filter stays.
        books::onDialog<TfrmFindTy>([](TfrmFindTy *f) { f->SpeedButton6Click(); });
        w.list->SpeedButton19Click();
        QCOMPARE(w.list->TotalRows, 2);
        QVERIFY(rec->entries.isEmpty());
    }

    void exportWritesThePageShown()
    {
        Windows w(false, 3);
        books::addNumberedBooks(w.db, 5);
        MessagesRecorder::Scope rec;
        w.showList();
        // At three rows a page the last page holds only B04 and B05, so a missing B03 in the file
        // proves that the export is limited to the page shown.
        w.list->Button5Click();
        const QString path = w.home.path(u"books.txt"_qs);
        // Stands in for the file dialog, so the path must be queued before the export is
        // triggered.
        rec->fileNames.enqueue(path);
        rec->answers << Messages::Answer::No; // do not open it
        w.list->N35->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(u"B04"_qs) && text.contains(u"B05"_qs));
        QVERIFY(!text.contains(u"B03"_qs));
    }

    void coloursOfTheModes_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("light") << false;
    }
    void coloursOfTheModes()
    {
        QFETCH(bool, full);
        Windows w(full);
        books::addBook(w.db, { { u"书籍编号"_qs, u"A"_qs } });
        books::addBook(w.db, { { u"书籍编号"_qs, u"B"_qs } });
        books::addBook(w.db, { { u"书籍编号"_qs, u"C"_qs }, { u"在馆状态"_qs, u"借出"_qs } });
        books::addBook(w.db, { { u"书籍编号"_qs, u"D"_qs }, { u"馆内剩余"_qs, 0 } });
        MessagesRecorder::Scope rec;
        w.showList();
        const QColor odd(233, 251, 254), lent(255, 202, 202), first(195, 229, 253);
        // Comparing with the flag checks both modes at once: the first row is tinted in the full
        // mode and must not have this colour in the light one.
        QCOMPARE(background(w.list, 0, 3) == odd, full);
        QVERIFY(!background(w.list, 1, 3).isValid());
        QCOMPARE(background(w.list, 2, 3), lent);
        // This book is not marked as lent, but no copy remains, and that alone gives the lent
        // colour.
        QCOMPARE(background(w.list, 3, 3), lent);
        // The first column keeps its own colour even on a row that is otherwise shown as lent.
        QCOMPARE(background(w.list, 2, 0), first);
    }

    void detailPanelShowsCoverAndLoans()
    {
        Windows w(true);
        const qint64 lent
            = books::addBook(w.db, { { u"书籍编号"_qs, u"A"_qs }, { u"bookimage"_qs, books::pngPicture() } });
        books::addBook(w.db, { { u"书籍编号"_qs, u"B"_qs } });
        fixture::insertRow(w.db, u"读者资料"_qs, { u"读者编号"_qs, u"读者姓名"_qs },
                           { u"R1"_qs, u"李四"_qs });
        fixture::insertRow(w.db, u"读者资料"_qs, { u"读者编号"_qs, u"读者姓名"_qs },
                           { u"R2"_qs, u"王五"_qs });
        // Date values are made in the form of the database in use, as the same inserts have to
        // work on each engine the test runs on.
        const Dialect d = Dialect::of(w.db);
        fixture::insertRow(w.db, u"书籍借阅清单"_qs, { u"读者索引"_qs, u"书籍索引"_qs, u"借阅日期"_qs },
                           { u"R1"_qs, lent, d.dateValue(QDate(2024, 5, 1)) });
        // Both returns carry the same date and R2 is stored first, yet R1 is expected on top
        // below. The order shown is therefore not the order of insertion.
        for (const QString &reader : { u"R2"_qs, u"R1"_qs })
            fixture::insertRow(w.db, u"书籍归还清单"_qs, { u"读者索引"_qs, u"书籍索引"_qs, u"归还日期"_qs },
                               { reader, lent, d.dateValue(QDate(2024, 4, 1)) });
        MessagesRecorder::Scope rec;
        w.showList();
        Tfrmbook *list = w.list;
        // The first row is current right after loading, and the panel must be filled for it
        // without any click.
        QCOMPARE(list->DBGridEh1->currentRow(), 0);
        QCOMPARE(list->DBGridEh2->loadedRows(), 1);
        QCOMPARE(list->DBGridEh2->value(0, u"读者姓名"_qs).toString(), u"李四"_qs);
        QCOMPARE(list->DBGridEh3->loadedRows(), 2);
        QCOMPARE(list->DBGridEh3->value(0, u"读者编号"_qs).toString(), u"R1"_qs);
        QVERIFY(list->Image1->isVisible());

        // The second book has no cover and no loans, so the panel has to be emptied and not keep
        // what the first book left there.
        list->DBGridEh1->setCurrentRow(1);
        QCOMPARE(list->DBGridEh2->loadedRows(), 0);
        QCOMPARE(list->DBGridEh3->loadedRows(), 0);
        QVERIFY(!list->Image1->isVisible());

        // "查看图片": the cover enlarged.
        list->DBGridEh1->setCurrentRow(0);
        // Starts as false so that the test fails if the picture window never opens.
        bool shown = false;
        books::onDialog<TfrmShowPic>([&shown](TfrmShowPic *pic) {
            shown = !pic->Image1->pixmap().isNull();
            pic->close();
        });
        list->N2->trigger();
        QVERIFY(shown);
        QVERIFY(rec->entries.isEmpty());
        QVERIFY(!list->N18->isEnabled() && !list->N20->isEnabled() && !list->N22->isEnabled());
    }

    // A lent book asks twice; the write-off row holds every column, the picture
    // too, also in the light mode, with the reason, today and the operator.
    void deleteAsksAndWritesOff_data()
    {
        // With oneToOne at 1 the status decides: the book in the library is asked about once
        // although only 1 of its 3 copies remains. At 0 the copies decide: 2 of 3 remaining brings
        // the extra question, while 3 of 3 does not, even with the status set to lent.
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("oneToOne");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("questions");
        QTest::newRow("light, lent") << false << 1 << u"借出"_qs << 1 << 2;
        QTest::newRow("full, in library") << true << 1 << u"在馆"_qs << 1 << 1;
        QTest::newRow("full, counts, one out") << true << 0 << u"在馆"_qs << 2 << 2;
        QTest::newRow("light, counts, all in") << false << 0 << u"借出"_qs << 3 << 1;
    }
    void deleteAsksAndWritesOff()
    {
        QFETCH(bool, full);
        QFETCH(int, oneToOne);
        QFETCH(QString, status);
        QFETCH(int, remaining);
        QFETCH(int, questions);
        Windows w(full);
        frmlogin()->OneToOne = oneToOne;
        books::addBook(w.db,
                       { { u"书籍编号"_qs, u"A1"_qs },
                         { u"书籍名称"_qs, u"围城"_qs },
                         { u"在馆状态"_qs, status },
                         { u"藏书总量"_qs, 3 },
                         { u"馆内剩余"_qs, remaining },
                         { u"收藏次数"_qs, 5 },
                         { u"bookimage"_qs, books::pngPicture() } });
        books::addBook(w.db, { { u"书籍编号"_qs, u"A2"_qs } });
        MessagesRecorder::Scope rec;
        w.showList();

        // No at the last question: nothing happens.
        for (int i = 1; i < questions; ++i)
            rec->answers.enqueue(Messages::Answer::Yes);
        // The queue is Yes, No for two questions and just No for one, so the refusal always falls
        // on the last question.
        rec->answers.enqueue(Messages::Answer::No);
        w.list->SpeedButton16Click();
        QCOMPARE(confirmations(*rec), questions);
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 2);

        // No answers are queued for the second attempt. The recorder then lets the questions pass,
        // which is why the deletion goes through.
        rec->clear();
        w.list->SpeedButton16Click();
        QCOMPARE(confirmations(*rec), questions);
        QCOMPARE(rec->entries.last().text, u"是否确定继续删除图书：《围城》？"_qs);
        if (questions == 2)
            QCOMPARE(rec->entries.first().text, u"此书已经被借出！是否继续删除？"_qs);
        QCOMPARE(w.column(u"书籍编号"_qs), QStringList { u"A2"_qs });
        QCOMPARE(w.list->TotalRows, 1);
        // Reads the stored row itself, because the copy must be complete whatever columns the list
        // of the mode loads.
        QSqlQuery q = Db::exec(w.db, u"SELECT * FROM \"书籍注销\""_qs);
        QVERIFY(q.next());
        QCOMPARE(q.value(u"书籍编号"_qs).toString(), u"A1"_qs);
        QCOMPARE(q.value(u"bookimage"_qs).toByteArray(), books::pngPicture());
        QCOMPARE(q.value(u"收藏次数"_qs).toInt(), 5);
        QCOMPARE(q.value(u"注销原因"_qs).toString(), u"书库中删除"_qs);
        // Only the first ten characters are compared, so a time following the date makes no
        // difference. The day is that of the pinned clock.
        QCOMPARE(q.value(u"注销日期"_qs).toString().left(10), u"2024-06-01"_qs);
        QCOMPARE(q.value(u"操作员"_qs).toString(), u"张三"_qs);
    }

    void deleteThatFailsChangesNothing()
    {
        Windows w(false);
        books::addNumberedBooks(w.db, 3);
        // Makes the database refuse to delete B01, the first row and so the current one when the
        // command runs.
        books::failDeleteOf(w.db, u"B01"_qs);
        MessagesRecorder::Scope rec;
        w.showList();
        w.list->SpeedButton16Click();
        QVERIFY(rec->lastText().contains(u"delete refused"_qs));
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 3);
        // The copy and the deletion stand or fall together: a refused deletion may not leave a
        // write-off row for a book that is still in stock.
        QCOMPARE(fixture::count(w.db, u"书籍注销"_qs), 0);
        QCOMPARE(w.list->DBGridEh1->loadedRows(), 3);
    }

    void deleteMarked()
    {
        Windows w(false);
        const QList<qint64> ids = books::addNumberedBooks(w.db, 6);
        books::addBook(w.db, { { u"书籍编号"_qs, u"C1"_qs }, { u"bookimage"_qs, books::pngPicture() } });
        MessagesRecorder::Scope rec;
        w.showList();

        // Nothing is marked yet, so the command stops at a notice, and the 6 + 1 books stay.
        w.list->SpeedButton17Click();
        QCOMPARE(rec->texts(), QStringList { u"未选中记录！"_qs });
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 7);

        // Marks through the grid's check box and the database.
        const int markColumn = 1;
        QAbstractItemModel *model = w.list->DBGridEh1->model();
        // Ticking the box must reach the database at once, since the filter and the deletion below
        // find B02 by its stored mark.
        QVERIFY(model->setData(model->index(1, markColumn), Qt::Checked, Qt::CheckStateRole));
        // The indexes count from 0, so these are B04 and B06. Together with C1 and the B02 ticked
        // above, four books are marked, the number quoted in the second question.
        Db::exec(w.db, u"UPDATE \"书籍资料\" SET \"选中\" = ? WHERE \"ID\" IN (?, ?) OR \"书籍编号\" = ?"_qs,
                 { true, ids.at(3), ids.at(5), u"C1"_qs });
        w.list->N8Click();
        QCOMPARE(w.column(u"书籍编号"_qs), (QStringList { u"B02"_qs, u"B04"_qs, u"B06"_qs, u"C1"_qs }));

        // No at the second question.
        rec->clear();
        rec->answers << Messages::Answer::Yes << Messages::Answer::No;
        w.list->SpeedButton17Click();
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 7);
        QCOMPARE(rec->entries.at(1).icon, Messages::Icon::Error);
        QCOMPARE(rec->entries.at(1).text, u"您已经选中【4】记录！请再次确认是否批量删除所选中的记录？"_qs);

        rec->clear();
        w.list->SpeedButton17Click();
        QCOMPARE(confirmations(*rec), 2);
        // Four of seven books go, which leaves three, and each deleted one has its row in the
        // write-off table.
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 3);
        QCOMPARE(fixture::count(w.db, u"书籍注销"_qs), 4);
        QCOMPARE(books::valueOf(w.db, u"书籍注销"_qs, u"bookimage"_qs, u"\"书籍编号\" = ?"_qs, { u"C1"_qs })
                     .toByteArray(),
                 books::pngPicture());
        // No marked book is left now, so the list has to leave the marked filter and show the
        // remaining books.
        QCOMPARE(w.column(u"书籍编号"_qs), (QStringList { u"B01"_qs, u"B03"_qs, u"B05"_qs }));
        QVERIFY(TfrmDaoChu::current()); // "删除成功！" for a second
        QCOMPARE(TfrmDaoChu::current()->text(), u"删除成功！ "_qs);
        // Keeps the event loop running until the notice closes by itself. It has to be gone before
        // the last check of this test, which expects that a failed deletion shows none.
        QTRY_VERIFY_WITH_TIMEOUT(!TfrmDaoChu::current(), Waits::kLimitMs);

        // A failure in the middle: nothing written off, nothing deleted.
        books::failDeleteOf(w.db, u"B03"_qs);
        w.list->N10Click();
        rec->clear();
        w.list->SpeedButton17Click();
        QVERIFY(rec->lastText().contains(u"delete refused"_qs));
        // One refused book holds back the whole batch: B01 and B05 stay as well, and the write-off
        // table keeps the four rows from before.
        QCOMPARE(fixture::count(w.db, u"书籍资料"_qs), 3);
        QCOMPARE(fixture::count(w.db, u"书籍注销"_qs), 4);
        QVERIFY(!TfrmDaoChu::current());
    }

    void markCommands()
    {
        Windows w(false, 2);
        books::addNumberedBooks(w.db, 3);
        MessagesRecorder::Scope rec;
        w.showList();
        w.list->N10->trigger();
        // Three marks at two rows a page: the book on the second page is marked too, not only
        // those loaded in the grid.
        QCOMPARE(markedBookCount(w.db), 3);
        GridQueryModel *m = w.list->DBGridEh1->queryModel();
        QVERIFY(m->loadedRows() == 2 && m->isMarked(0) && m->isMarked(1)); // the first page
        w.list->N8->trigger(); // all marked, no paging
        QCOMPARE(w.list->DBGridEh1->loadedRows(), 3);
        // The page label still counts in pages of two, although all three marked books are loaded
        // at once.
        QCOMPARE(w.list->Label15->text(), u"1/2"_qs);
        w.list->N12->trigger();
        QCOMPARE(markedBookCount(w.db), 0);
        // Clearing the marks also brings back the paged view with its two rows.
        QCOMPARE(w.list->DBGridEh1->loadedRows(), 2);
    }

    void batchRepairsAskFirst()
    {
        Windows w(false);
        const qint64 id = books::addBook(
            w.db, { { u"书籍名称"_qs, u"中国"_qs }, { u"标准ISBN"_qs, u"7-5053-1234-5"_qs } });
        MessagesRecorder::Scope rec;
        w.showList();
        // Both commands are declined first, so the null check below proves that asking alone
        // writes nothing. The second round queues no answers and is carried out.
        rec->answers << Messages::Answer::No << Messages::Answer::No;
        w.list->N14->trigger();
        w.list->ISBN131->trigger();
        QCOMPARE(rec->entries.at(0).text, u"是否确定执行【批量获取书籍名称拼音简码】？"_qs);
        QCOMPARE(rec->entries.at(1).text, u"是否确定执行【批量修改ISBN为13位】？"_qs);
        QCOMPARE(rec->entries.at(1).icon, Messages::Icon::Information);
        QVERIFY(books::valueOf(w.db, u"书籍资料"_qs, u"拼音"_qs, u"\"ID\" = ?"_qs, { id }).isNull());
        w.list->N14->trigger();
        w.list->ISBN131->trigger();
        // The code is made of the initials of the pinyin syllables, Zhong Guo giving ZG.
        QCOMPARE(books::valueOf(w.db, u"书籍资料"_qs, u"拼音"_qs, u"\"ID\" = ?"_qs, { id }).toString(),
                 u"ZG"_qs);
        // The hyphens and the old check digit 5 go, 978 is put in front, and a new check digit is
        // computed. The digits 978750531234 weighted 1 and 3 in turn sum to 100, a multiple of
        // ten, so the digit is 0.
        QCOMPARE(books::valueOf(w.db, u"书籍资料"_qs, u"标准ISBN"_qs, u"\"ID\" = ?"_qs, { id }).toString(),
                 u"9787505312340"_qs);
        QVERIFY(!TfrmDaoChu::current());
    }

    // The add command: the dialog on a new row with its presets; a save or,
    // in the light mode, any close reloads the first page of the filter.
    void addAndEditThroughTheDialog()
    {
        Windows w(false);
        books::addNumberedBooks(w.db, 2);
        MessagesRecorder::Scope rec;
        w.showList();
        w.list->RadioButton1->setChecked(true);
        w.list->Edit1->setText(u"B"_qs);
        w.list->SpeedButton1Click(); // a filter that the reload keeps

        // Filled by the dialog handlers and compared after the command has returned, when the
        // dialog itself is no longer needed.
        QString caption;
        bool panel = false;
        books::onDialog<TfrmAddBook>([&](TfrmAddBook *dlg) {
            caption = dlg->windowTitle();
            panel = dlg->Panel3->isVisible();
            QCOMPARE(dlg->DBComboBox7->currentText(), u"在馆"_qs);
            QCOMPARE(dlg->DBEdit12->text(), u"1"_qs);
            QCOMPARE(dlg->DBDateTimeEditEh1->date(), QDate(2024, 6, 1));
            // Another workstation stores a book meanwhile; the reload shows it.
            books::addBook(w.db, { { u"书籍编号"_qs, u"B99"_qs } });
            // Leaves without saving. The list below gains B99 but no other row, so it was reloaded
            // and the new row was discarded.
            dlg->BitBtn2Click();
        });
        w.list->SpeedButton14Click();
        QCOMPARE(caption, u"添加新书籍资料"_qs);
        QVERIFY(panel);
        QCOMPARE(w.column(u"书籍编号"_qs), (QStringList { u"B01"_qs, u"B02"_qs, u"B99"_qs }));
        QVERIFY(!w.list->EditRow.isEditing());

        // Edit: every column of the book, the caption, then the reload.
        w.list->DBGridEh1->setCurrentRow(1);
        books::onDialog<TfrmAddBook>([&](TfrmAddBook *dlg) {
            caption = dlg->windowTitle();
            panel = dlg->Panel3->isVisible();
            QCOMPARE(dlg->DBEdit1->text(), u"B02"_qs);
            dlg->DBEdit4->setText(u"钱锺书"_qs);
            dlg->BitBtn1Click();
        });
        w.list->SpeedButton15Click();
        QCOMPARE(caption, u"修改书籍资料"_qs);
        // The panel seen when adding a book is hidden when an existing one is edited.
        QVERIFY(!panel);
        QCOMPARE(rec->lastText(), u"书籍资料修改成功！"_qs);
        QCOMPARE(books::valueOf(w.db, u"书籍资料"_qs, u"作者信息"_qs, u"\"书籍编号\" = ?"_qs, { u"B02"_qs })
                     .toString(),
                 u"钱锺书"_qs);
        QCOMPARE(w.column(u"作者信息"_qs).at(1), u"钱锺书"_qs);
    }

    void editInTheFullModeStaysOnTheRow()
    {
        Windows w(true);
        books::addNumberedBooks(w.db, 5);
        MessagesRecorder::Scope rec;
        w.showList();
        w.list->DBGridEh1->setCurrentRow(3);
        books::onDialog<TfrmAddBook>([](TfrmAddBook *dlg) {
            dlg->DBEdit2->setText(u"改过的书名"_qs);
            dlg->BitBtn1Click();
        });
        w.list->SpeedButton15Click();
        // Rows count from 0, so this is the fourth book. The full mode shows the new title in
        // place, without the jump to the first page that a reload brings.
        QCOMPARE(w.list->DBGridEh1->currentRow(), 3);
        QCOMPARE(w.list->DBGridEh1->currentValue(u"书籍名称"_qs).toString(), u"改过的书名"_qs);
    }

    void labelsPreviewTheLoadedRows()
    {
        Windows w(false, 3);
        books::addNumberedBooks(w.db, 5);
        MessagesRecorder::Scope rec;
        w.showList();
        QCOMPARE(Tfrmbook::labelTemplates().size(), 5);
        // A value that no page count can have, so a preview that never opens fails the check. The
        // three labels of the loaded page fit on a single sheet.
        int pages = -1;
        books::onDialog<TfrmYulan>([&pages](TfrmYulan *preview) {
            pages = preview->frPreview1()->pageCount();
            preview->close();
        });
        w.list->N6->trigger(); // the spine labels of the page shown
        QCOMPARE(pages, 1);
        QVERIFY(rec->entries.isEmpty());
    }

    void mainWindowOpensTheListAndTheNewBook()
    {
        Windows w(false);
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        OperatorRights rights;
        rights.systemManagement = true;
        rights.basicOperations = true;
        // The rights have to be applied before the commands are refreshed, as the enabled states
        // checked next depend on them.
        main->applyRights(rights);
        main->refreshCommands();
        QVERIFY(main->findChild<QAction *>(u"N3"_qs)->isEnabled());
        QVERIFY(main->findChild<QAction *>(u"N31"_qs)->isEnabled());

        bool listShown = false;
        books::onDialog<Tfrmbook>([&listShown](Tfrmbook *list) {
            listShown = list->windowTitle() == u"书籍资料管理"_qs;
            list->SpeedButton25Click();
        });
        QVERIFY(main->runCommand(u"N3"_qs));
        QVERIFY(listShown);

        QString caption;
        books::onDialog<TfrmAddBook>([&caption](TfrmAddBook *dlg) {
            caption = dlg->windowTitle();
            dlg->DBEdit1->setText(u"N001"_qs);
            dlg->DBEdit2->setText(u"新书"_qs);
            dlg->BitBtn1Click(); // "继续添加？" No
        });
        // Queued before the command because the question comes up while the dialog is saving; No
        // ends the adding after this one book.
        rec->answers.enqueue(Messages::Answer::No);
        QVERIFY(main->runCommand(u"N31"_qs));
        QCOMPARE(caption, u"添加新书籍资料"_qs);
        QCOMPARE(books::valueOf(w.db, u"书籍资料"_qs, u"书籍名称"_qs, u"\"书籍编号\" = ?"_qs, { u"N001"_qs })
                     .toString(),
                 u"新书"_qs);
    }
};

// Supplies main() with the application object that widgets need. The generated moc code is
// included after it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestBookList)
#include "tst_booklist.moc"
