/*
 * Prints the grids of three query windows to PDF, reads the text back with pdfPages and checks
 * that no value was cut or lost. addRows fills the database, each window's query click loads its
 * grid, and print() turns that grid into a Printout with the same text in page layout and in
 * drawing order. checkWhole looks for values that must stay on one line in the first form and for
 * texts that may wrap in the second. The expected totals follow from the fixed prices, rents and
 * fines of addRows, so a figure changed there changes them too.
 */
#include <QtTest>

#include "PdfText.h"
#include "QueryFixture.h"
#include "core/grid/GridReport.h"
#include "reports/queries/BrowseWindow.h"
#include "reports/queries/LoanQueryWindow.h"

using namespace queries;
using namespace Qt::StringLiterals;

namespace {

const QString kLongTitle = u"计算机程序设计艺术 第1卷 基本算法（第三版）"_s;
const QString kIsbn = u"978-7-04-040664-1"_s;
const QString kSummary = u"本书系统讲述数据库系统的基本概念、基本原理和基本技术，内容包括关系数据库、"
                         u"关系数据库标准语言SQL、数据库安全性和完整性、关系数据理论、数据库设计、"
                         u"数据库编程、关系查询处理和查询优化、数据库恢复技术和并发控制。"_s;

// Three books with every column of the catalogue filled, long where the
// shelves have long values; two open loans and two returns of them.
void addRows(const QSqlDatabase &db)
{
    fixture::addReader(db, u"R001"_s, u"欧阳志远"_s, { { u"读者类型"_s, u"教师读者"_s } });
    fixture::addReader(db, u"R002"_s, u"张三"_s);
    QVector<qint64> ids;
    for (int i = 1; i <= 3; ++i) {
        // Makes TS20240001 to TS20240003. Each costs 1234.56, so two rows add up to 2469.12 and
        // three to 3703.68, the totals the tests look for.
        ids << addBook(db, u"TS2024000%1"_s.arg(i), i == 1 ? kLongTitle : u"数据库系统概论（第五版）"_s,
                       { { u"当前本数"_s, QString::number(i) },
                         { u"标准ISBN"_s, kIsbn },
                         { u"作者信息"_s, u"王珊，萨师煊"_s },
                         { u"中图分类"_s, u"TP311.13"_s },
                         { u"分类名称"_s, u"数据库理论与系统"_s },
                         { u"种次号"_s, u"12"_s },
                         { u"索书号"_s, u"TP311.13/12"_s },
                         { u"书籍价格"_s, 1234.56 },
                         { u"藏书总量"_s, 3 },
                         { u"馆内剩余"_s, 2 },
                         { u"出版社名"_s, u"高等教育出版社"_s },
                         { u"出版地点"_s, u"北京市海淀区"_s },
                         { u"出版日期"_s, u"2014-09-01"_s },
                         { u"书籍页码"_s, u"456"_s },
                         { u"密级"_s, u"公开"_s },
                         { u"馆藏地"_s, u"总馆"_s },
                         { u"存放位置"_s, u"三楼东区A架第4层"_s },
                         { u"书籍开本"_s, u"16开"_s },
                         { u"所属语种"_s, u"中文"_s },
                         { u"配送物品"_s, u"光盘一张"_s },
                         { u"书籍版次"_s, u"第5版"_s },
                         { u"所属丛书"_s, u"普通高等教育规划教材"_s },
                         { u"印刷版面"_s, u"平装"_s },
                         { u"借出次数"_s, 17 },
                         { u"入库时间"_s, QDate(2024, 3, 18) },
                         { u"备注信息"_s, u"赠书"_s },
                         { u"内容简介"_s, kSummary } });
    }
    fixture::lend(db, false, u"R001"_s, ids[0], QDate(2024, 4, 10));
    fixture::lend(db, false, u"R002"_s, ids[1], QDate(2024, 4, 11));
    // The two amounts are swapped between the returns, so both columns add up to 3.505, expected
    // in print as 3.51.
    addReturn(db, false, u"R001"_s, ids[1], QDate(2024, 5, 6), 1.005, 2.5);
    addReturn(db, false, u"R002"_s, ids[2], QDate(2024, 5, 7), 2.5, 1.005);
}

struct Printout
{
    QStringList pages; // as laid out on the page
    QString drawn; // every page in drawing order, blanks and line ends removed
    QString all; // every page as laid out
};

Printout print(DBGridEh *grid, const QString &heading, const QString &path)
{
    QString error;
    // A failed print only logs its error and the PDF is still read, so it is left to the page
    // checks to fail the test.
    if (!printGridToPdf(grid, heading, path, &error))
        qWarning("%s", qPrintable(error));
    Printout p;
    p.pages = pdfPages(path);
    p.all = p.pages.join(QString());
    // In page layout a wrapped text is mixed with the lines of its neighbour cells. In drawing
    // order, with blanks and line ends removed, it can be found in one piece.
    for (const QString &page : pdfPages(path, true))
        p.drawn += QString(page).remove(QRegularExpression(u"\\s"_s));
    return p;
}

QStringList titlesOf(DBGridEh *grid)
{
    QStringList out;
    // Hidden columns are left out because checkWhole expects every title returned here in the PDF.
    for (const GridColumn &c : grid->columns()) {
        if (c.visible)
            out << c.title;
    }
    return out;
}

// What every printout must hold: the page header on each page, no value cut
// with an ellipsis, every column title and these values whole.
void checkWhole(const Printout &p, const QString &heading, DBGridEh *grid, const QStringList &whole,
                const QStringList &wrappable)
{
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but the
    // calling function goes on.
    QVERIFY(!p.pages.isEmpty());
    for (const QString &page : p.pages) {
        QVERIFY(page.contains(heading));
        QVERIFY(page.contains(u"打印日期:2024-05-10"_s));
    }
    // The count runs over all pages together, so this is a lower bound for the whole printout, not
    // a check of each page.
    QVERIFY(p.drawn.count(u"序号"_s) >= p.pages.size()); // the title may stand on two lines
    QVERIFY2(!p.all.contains(QChar(0x2026)), qPrintable(p.all));
    // Values that never wrap stand on one line; text may take several.
    for (QString value : whole) {
        value = value.normalized(QString::NormalizationForm_KC); // as pdfPages gives "￥"
        QVERIFY2(p.all.contains(value), qPrintable(value + u"\n"_s + p.all));
    }
    for (const QString &text : wrappable + titlesOf(grid)) {
        // Folding turns "（第三版）" into "(第三版)", and the blanks go because drawn has none.
        const QString folded = text.normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '));
        QVERIFY2(p.drawn.contains(folded), qPrintable(text + u"\n"_s + p.drawn));
    }
}

} // namespace

class TestGridPrintouts : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global test data: Qt runs each test function once for every row.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext is not installed");
    }

    void loanAndReturnReportsPrintEveryValueWhole()
    {
        QueryHome h;
        addRows(h.db);
        auto *lend = h.window<reports::TfrmbooklendFind>("frmbooklendFind");
        lend->SpeedButton20Click();
        QCOMPARE(lend->DBGridEh1->loadedRows(), 2);
        const Printout loans = print(lend->DBGridEh1, u"书籍借阅报表"_s, h.home.path(u"lend.pdf"_s));
        checkWhole(loans, u"书籍借阅报表"_s, lend->DBGridEh1,
                   { u"2024-04-10"_s, u"2024-05-10"_s, u"2024-04-11"_s, u"2024-05-11"_s, u"TS20240001"_s,
                     u"1234.56"_s, u"2469.12"_s, u"2014-09-01"_s },
                   { kLongTitle, u"欧阳志远"_s, u"高等教育出版社"_s, u"数据库理论与系统"_s });

        auto *back = h.window<reports::Tfrmbookreturnfind>("frmbookreturnfind");
        back->SpeedButton20Click();
        QCOMPARE(back->DBGridEh1->loadedRows(), 2);
        const Printout returns = print(back->DBGridEh1, u"书籍归还报表"_s, h.home.path(u"return.pdf"_s));
        // Rents and fines of 1.005 and 2.5: "1.01", "2.50", their sum "3.51".
        checkWhole(returns, u"书籍归还报表"_s, back->DBGridEh1,
                   { u"2024-05-06"_s, u"2024-05-07"_s, u"2024-04-26"_s, u"1.01"_s, u"2.50"_s, u"3.51"_s,
                     u"2469.12"_s },
                   { u"数据库系统概论（第五版）"_s, u"欧阳志远"_s });
        // Once as the total of the rents and once as the total of the fines.
        QCOMPARE(returns.all.count(u"3.51"_s), 2);
    }

    // The catalogue's 31 columns do not fit a page: they go on over further
    // pages, each beginning with the row number.
    void wideBookReportGoesOnOverFurtherPages()
    {
        QueryHome h;
        addRows(h.db);
        auto *w = h.window<reports::Tfrmbookfind>("frmbookfind");
        w->FormShow();
        w->SpeedButton20Click();
        QCOMPARE(w->DBGridEh1->loadedRows(), 3);
        QCOMPARE(titlesOf(w->DBGridEh1).size(), 31);
        const Printout p = print(w->DBGridEh1, u"书籍资料报表"_s, h.home.path(u"books.pdf"_s));
        QVERIFY2(p.pages.size() >= 2, qPrintable(QString::number(p.pages.size())));
        checkWhole(p, u"书籍资料报表"_s, w->DBGridEh1,
                   { kIsbn, u"￥1,234.56"_s, u"￥3,703.68"_s, u"TP311.13/12"_s, u"2024-03-18"_s, u"TS20240003"_s },
                   { kLongTitle, kSummary, u"普通高等教育规划教材"_s, u"三楼东区A架第4层"_s });
        // Each part of the columns shows the three rows by their numbers.
        for (const QString &page : p.pages) {
            // Without the multiline option ^ matches only the start of the page, so \n stands for
            // the other line starts. The blank after the number keeps "1" from matching a line
            // that begins with "16开".
            for (const char *n : { "1", "2", "3" })
                QVERIFY(page.contains(QRegularExpression(u"(^|\\n)\\s*"_s + QLatin1String(n) + u"\\s"_s)));
        }
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestGridPrintouts)
#include "tst_gridprintouts.moc"
