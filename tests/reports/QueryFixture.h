#pragma once

// A home folder with the query windows registered, and the rows the query
// tests start from: books, periodicals, readers, loans and returns.

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "circulation/ReaderFixture.h"
#include "core/Clock.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridQueryModel.h"
#include "reports/RegisterReports.h"

namespace queries {

struct QueryHome
{
    ShellHome home;
    QSqlDatabase db;

    QueryHome() : home(TestDb::currentEngine()), db(home.db())
    {
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        reports::registerAll();
    }
    ~QueryHome() { Clock::reset(); }

    template <class T> T *window(const char *name)
    {
        return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
    }
};

inline QStringList column(DBGridEh *grid, const QString &field)
{
    grid->queryModel()->fetchAll();
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

inline QStringList sortedColumn(DBGridEh *grid, const QString &field)
{
    QStringList out = column(grid, field);
    out.sort();
    return out;
}

// The grid column that shows this field, -1 when none does.
inline int columnOf(DBGridEh *grid, const QString &field)
{
    const GridColumns cols = grid->queryModel()->columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (cols.at(c).field == field)
            return c;
    }
    return -1;
}

// The footer of the column that shows this field.
inline QString footerOf(DBGridEh *grid, const QString &field)
{
    const int c = columnOf(grid, field);
    return c < 0 ? QStringLiteral("<no column>") : grid->footerText(c);
}

// Title clicks until the field's column is sorted in that order.
inline void sortBy(DBGridEh *grid, const QString &field, Qt::SortOrder order)
{
    const int c = columnOf(grid, field);
    QVERIFY(c >= 0);
    grid->DBGridEh1TitleClick(c);
    if (grid->queryModel()->sortOrder() != order)
        grid->DBGridEh1TitleClick(c);
    QCOMPARE(grid->queryModel()->sortColumn(), c);
    QCOMPARE(grid->queryModel()->sortOrder(), order);
    QCOMPARE(grid->currentRow(), 0);
}

inline qint64 addBook(const QSqlDatabase &db, const QString &number, const QString &title,
                      QVariantMap more = {})
{
    more.insert(QStringLiteral("书籍编号"), number);
    more.insert(QStringLiteral("书籍名称"), title);
    return fixture::insertRowId(db, QStringLiteral("书籍资料"), more);
}

// A return row of an item to a reader.
inline void addReturn(const QSqlDatabase &db, bool periodical, const QString &readerNo, qint64 itemId,
                      const QDate &returned, double fine = 0, double rent = 0)
{
    fixture::insertRow(db, periodical ? QStringLiteral("期刊归还清单") : QStringLiteral("书籍归还清单"),
                       { { QStringLiteral("读者索引"), readerNo },
                         { periodical ? QStringLiteral("期刊索引") : QStringLiteral("书籍索引"), itemId },
                         { QStringLiteral("借阅日期"), returned.addDays(-10) },
                         { QStringLiteral("归还日期"), returned },
                         { QStringLiteral("借出天数"), 10 },
                         { QStringLiteral("租金金额"), rent },
                         { QStringLiteral("超期天数"), QStringLiteral("0") },
                         { QStringLiteral("罚款金额"), fine },
                         { QStringLiteral("操作员"), QStringLiteral("admin") } });
}

// Runs a command of the main window; `inside` acts on the modal window it
// shows, which is closed afterwards.
template <class T> void runCommand(const char *command, std::function<void(T *)> inside)
{
    ModalDriver::onNext<T>([inside](T *w) {
        inside(w);
        w->reject();
    });
    QVERIFY(WindowRegistry::instance().run(QString::fromLatin1(command)));
}

} // namespace queries
