// The periodical list on 100,000 periodicals: show (totals and the first
// page), next and last page, the totals alone, a class-tree filter and quick
// searches. SQLite always; PostgreSQL too when TUSHUGUAN_TEST_PG is set.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/periodicals/QikanList.h"
#include "catalogue/periodicals/qikanDlg.h"
#include "core/Dialect.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

using namespace catalogue;

namespace {

constexpr int kPeriodicals = 100000;

// Reading the timer also restarts it, so successive calls time successive steps, and whatever runs
// between two readings is charged to the later one.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

// Takes five characters from the 27 in the string, starting at i * 7 and stepping by 13, both
// modulo 27. Titles therefore repeat every 27 periodicals, and each is shared by about 3,700 rows.
QString titleOf(int i)
{
    static const QString chars = QStringLiteral("中国青年读者半月谈科学美术计算机世界文摘故事会经济管理");
    QString title;
    for (int k = 0; k < 5; ++k)
        title += chars.at((i * 7 + k * 13) % chars.size());
    return title;
}

void fill(const QSqlDatabase &db)
{
    // One transaction spans all the inserts, so the store does not pay for a commit per row.
    Db::Transaction t(db);
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO \"期刊资料\" (\"期刊编号\", \"期刊名称\", \"标准ISSN\", \"期刊价格\", "
                       "\"中图分类\", \"期刊刊次\", \"馆藏总量\", \"馆内剩余\", \"在馆状态\", \"拼音\") "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kPeriodicals; ++i) {
        // Zero-padded to six digits, so row 1 is Q000001 and the last is Q100000.
        q.bindValue(0, QStringLiteral("Q%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(1, titleOf(i));
        q.bindValue(2, QStringLiteral("%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0')));
        q.bindValue(3, QString::number(5 + i % 30) + QStringLiteral(".5"));
        // The letter runs from A to V and the number from 0 to 39: row 12345 gets D25 (12345 % 22
        // = 3, 12345 % 40 = 25).
        q.bindValue(4, QStringLiteral("%1%2").arg(QChar(u'A' + i % 22)).arg(i % 40));
        q.bindValue(5, QStringLiteral("2024-%1").arg(1 + i % 12));
        q.bindValue(6, 1 + i % 3);
        // One less than the total in the line above for every row, whatever state the next column
        // gets.
        q.bindValue(7, i % 3);
        q.bindValue(8, i % 10 == 0 ? QStringLiteral("借出") : QStringLiteral("在馆"));
        q.bindValue(9, QStringLiteral("PY%1").arg(i % 1000));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(q.lastError().text()));
    }
    t.commit();
    // A freshly loaded table has no planner statistics until it is analysed; this runs after the
    // commit and before any query is timed.
    if (Dialect::of(db).isPostgres())
        Db::exec(db, QStringLiteral("ANALYZE \"期刊资料\""));
}

void run(TestDb::Engine engine)
{
    ShellHome home(engine);
    catalogue::registerAll();
    WindowRegistry::instance().createStartupWindows();
    const QSqlDatabase db = home.db();
    QElapsedTimer t;
    t.start();
    fill(db);
    std::printf("%s: %d periodicals stored in %.0f ms\n", qPrintable(TestDb::engineName(engine)),
                kPeriodicals, ms(t));

    MessagesRecorder::Scope quiet;
    TfrmqiKan *list = frmqiKan();
    // Leaves creating the quiet scope and fetching the window out of the show figure.
    t.restart();
    list->show();
    const double show = ms(t);
    const int pageRows = list->DBGridEh1->loadedRows();
    list->Button4Click();
    const double next = ms(t);
    list->Button5Click();
    const double last = ms(t);
    const QString lastLabel = list->Label15->text();
    // Called directly with the result dropped, to time the totals apart from the page loads; the
    // two calls differ only in the last argument, printed as 一对一.
    qikanTotals(db, {}, 1);
    const double totals1 = ms(t);
    qikanTotals(db, {}, 0);
    const double totals0 = ms(t);

    // The index counts from zero, so this is the twentieth root of the tree. With fewer roots it
    // is null, which the printed line shows as an empty name. The node is selected before the
    // restart, so only the click handler is timed.
    QTreeWidgetItem *node = list->TreeView1->topLevelItem(19);
    list->TreeView1->setCurrentItem(node);
    t.restart();
    list->TreeView1Click();
    const double tree = ms(t);
    // Copied now because the searches below work on the same window and its TotalRows is read
    // again after them.
    const qint64 treeRows = list->TotalRows;

    list->RadioButton3->setChecked(true);
    list->CheckBox1->setChecked(true);
    // The three middle characters: title 12345 starts at position 15 and reads 机国算中计, so the
    // search text is 国算中, which does not begin that title.
    list->Edit1->setText(titleOf(12345).mid(1, 3));
    t.restart();
    list->SpeedButton1Click();
    const double fuzzy = ms(t);
    const qint64 fuzzyRows = list->TotalRows;

    list->RadioButton1->setChecked(true);
    list->CheckBox1->setChecked(false);
    // Typed with a small q while fill stores Q054321, so the row count printed also shows whether
    // the search ignores case.
    list->Edit1->setText(QStringLiteral("q054321"));
    t.restart();
    list->SpeedButton1Click();
    const double exact = ms(t);

    std::printf("  page %d rows: show %.1f ms, next page %.1f ms, last page (%s) %.1f ms, totals %.1f ms "
                "(一对一 0: %.1f ms), tree filter %s (%lld rows) %.1f ms, fuzzy title search (%lld rows) "
                "%.1f ms, number search (%lld row) %.1f ms\n",
                pageRows, show, next, qPrintable(lastLabel), last, totals1, totals0,
                qPrintable(node ? node->text(0) : QString()), treeRows, tree, fuzzyRows, fuzzy,
                list->TotalRows, exact);
    list->hide();
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication is constructed, which is when Qt picks its platform
    // plugin; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
