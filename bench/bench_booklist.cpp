// The book list on 100,000 books (times TSG_BENCH_SCALE), in both list modes:
// show (totals and the first page), next page, last page, a title click, the
// totals alone, a class-tree filter and quick searches. SQLite always;
// PostgreSQL too when TUSHUGUAN_TEST_PG is set.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>

#include "BenchScale.h"
#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/CatalogueFixture.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/books/BookList.h"
#include "catalogue/books/bookDlg.h"
#include "core/LoginState.h"
#include "core/Tdm.h"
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

// Read while statics are initialised, before main() runs, so the scale must be in the environment
// when the process starts.
const int kBooks = 100000 * benchScale();

// Returns the time since the last start or call and restarts the clock, so successive calls split
// a run into steps. Work done between two steps is charged to the later one.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

const QString &titleChars()
{
    static const QString chars
        = QStringLiteral("中国文学史计算机程序设计数据结构算法经济管理历史哲学艺术教育物理化学生物");
    return chars;
}

// Depends on i alone, so a search can recreate a stored title. With 36 characters to draw from,
// titles repeat every 36 books; i = 1 takes indexes 7, 20, 33, 10, 23 and 0.
QString titleOf(int i)
{
    const QString &chars = titleChars();
    QString title;
    for (int k = 0; k < 6; ++k)
        title += chars.at((i * 7 + k * 13) % chars.size());
    return title;
}

// One transaction and one prepared statement serve all the rows. A failed insert ends the program
// before the commit.
void fill(const QSqlDatabase &db)
{
    const QByteArray picture(6000, 'x');
    Db::Transaction t(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"标准ISBN\", \"作者信息\", \"书籍价格\", "
        "\"中图分类\", \"出版社名\", \"藏书总量\", \"馆内剩余\", \"在馆状态\", \"拼音\", \"bookimage\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kBooks; ++i) {
        const QString title = titleOf(i);
        // 54321 becomes B054321, the number that run() searches for; from a million on, the number
        // grows past six digits.
        q.bindValue(0, QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(1, title);
        q.bindValue(2, QStringLiteral("97873%1").arg(i % 1000000, 8, 10, QLatin1Char('0')));
        q.bindValue(3, QStringLiteral("作者%1").arg(i % 500));
        q.bindValue(4, QString::number(10 + i % 90) + QStringLiteral(".5"));
        // The letters A to V come in turn: i = 19 gives T19, so about one book in 22 has a T
        // class.
        q.bindValue(5, QStringLiteral("%1%2").arg(QChar(u'A' + i % 22)).arg(i % 40));
        q.bindValue(6, QStringLiteral("出版社%1").arg(i % 200));
        q.bindValue(7, 1 + i % 3);
        q.bindValue(8, i % 3);
        q.bindValue(9, i % 10 == 0 ? QStringLiteral("借出") : QStringLiteral("在馆"));
        q.bindValue(10, QStringLiteral("PY%1").arg(i % 1000));
        // One book in a hundred gets the picture; the others bind a null typed as a byte array.
        q.bindValue(11, i % 100 == 0 ? QVariant(picture) : QVariant(QMetaType(QMetaType::QByteArray)));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(q.lastError().text()));
    }
    t.commit();
    // Has to follow the commit, as PostgreSQL refuses VACUUM inside a transaction block.
    if (Dialect::of(db).isPostgres())
        Db::exec(db, QStringLiteral("VACUUM ANALYZE \"书籍资料\"")); // as autovacuum leaves it after a load
}

// Finds the column by its field name, so the title click does not depend on column order; -1 when
// the grid has no such field.
int titleColumn(const DBGridEh &grid)
{
    const GridColumns columns = grid.columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).field == QStringLiteral("书籍名称"))
            return c;
    }
    return -1;
}

// Drives one book window through the same steps in light and then full mode. The order matters,
// because each step starts from the list as the step before left it: the title click, for example,
// is made on the last page.
void run(TestDb::Engine engine)
{
    ShellHome home(engine);
    catalogue::registerAll();
    WindowRegistry::instance().createStartupWindows();
    const QSqlDatabase db = home.db();
    QElapsedTimer t;
    t.start();
    fill(db);
    std::printf("%s: %d books stored in %.0f ms\n", qPrintable(TestDb::engineName(engine)), kBooks, ms(t));

    MessagesRecorder::Scope quiet;
    Tfrmbook *list = frmbook();
    for (const bool full : { false, true }) {
        Tdm::instance().ListMode = full ? QStringLiteral("12345") : QStringLiteral("0");
        // The first page's own moment, before the totals that follow it.
        double firstPage = -1;
        QElapsedTimer shown;
        shown.start();
        // The lambda refers to locals of this pass, so the connection is cut before they go out of
        // scope. Only the first signal is recorded; -1 is printed if none arrives during show().
        const QMetaObject::Connection c = QObject::connect(list, &PagedListWindow::pageLoaded, [&] {
            if (firstPage < 0)
                firstPage = double(shown.nsecsElapsed()) / 1e6;
        });
        t.restart();
        list->show();
        const double show = ms(t);
        QObject::disconnect(c);
        const int pageRows = list->DBGridEh1->loadedRows();
        list->Button4Click();
        const double next = ms(t);
        list->Button5Click();
        const double last = ms(t);
        const QString lastLabel = list->Label15->text();
        list->DBGridEh1->DBGridEh1TitleClick(titleColumn(*list->DBGridEh1));
        // repaint() paints at once instead of queueing an update, so the drawing is part of the
        // sort figure.
        list->DBGridEh1->viewport()->repaint();
        const double sorted = ms(t);
        bookTotals(db, {}, full, 1, list->KindCondition);
        const double totals = ms(t);

        QTreeWidgetItem *node = list->TreeView1->topLevelItem(19); // "T*工业技术" of the seeded classes
        // Selected before the restart, so that only the click handler is timed. The node is null
        // if there is no twentieth root, which the printout allows for.
        list->TreeView1->setCurrentItem(node);
        t.restart();
        list->TreeView1Click();
        const double tree = ms(t);
        const qint64 treeRows = list->TotalRows;

        list->RadioButton3->setChecked(true);
        list->CheckBox1->setChecked(true);
        // Title 12345 uses indexes 15, 28, 5, 18, 31 and 8, so the text is 计经理. It occurs in 4 of
        // the 36 titles, about one book in nine.
        list->Edit1->setText(titleOf(12345).mid(2, 3));
        t.restart();
        list->SpeedButton1Click();
        const double fuzzy = ms(t);
        const qint64 fuzzyRows = list->TotalRows;

        list->RadioButton1->setChecked(true);
        list->CheckBox1->setChecked(false);
        // The stored number is B054321, so the search has to ignore case to find its row.
        list->Edit1->setText(QStringLiteral("b054321"));
        t.restart();
        list->SpeedButton1Click();
        const double exact = ms(t);

        std::printf("  %s mode, page %d rows: first page shown %.1f ms%s, show with totals %.1f ms, "
                    "next page %.1f ms, last page (%s) %.1f ms, title click on it %.1f ms\n",
                    full ? "full" : "light", pageRows, firstPage, full ? " (target <= 50 ms)" : "", show,
                    next, qPrintable(lastLabel), last, sorted);
        std::printf("  %s mode: totals %.1f ms%s, fuzzy title search (%lld rows) %.1f ms%s, "
                    "tree filter %s (%lld rows) %.1f ms, number search (%lld row) %.1f ms\n",
                    full ? "full" : "light", totals, full ? " (target <= 100 ms)" : "", fuzzyRows, fuzzy,
                    full ? " (target <= 100 ms)" : "", qPrintable(node ? node->text(0) : QString()), treeRows,
                    tree, list->TotalRows, exact);
        // Calling show() on a visible window does nothing, so the next pass needs it hidden first.
        list->hide();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication chooses its platform plugin when constructed, so this has to be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
