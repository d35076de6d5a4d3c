/*
 * Gives a periodical test a ready set of windows and the helpers to fill and read its tables. A
 * test builds Windows, which opens the database in its home folder, creates the registered windows
 * and fills in the login state; it then inserts rows, shows the list and compares the texts from
 * column() with those from numbers(). The login state and the window registry are shared by the
 * whole process, so one Windows object should be gone before the next is built.
 */
#pragma once

// The periodical list, its dialog and the contents windows on a home folder
// with the data module, the catalogue and sources windows registered.

#include "BookFixture.h"
#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/periodicals/addqikanMuluDlg.h"
#include "catalogue/periodicals/qikanDlg.h"
#include "catalogue/periodicals/qikanMuluDlg.h"
#include "core/LoginState.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "sources/RegisterSources.h"

namespace qikan {

// Inserts a periodical with these columns; returns its ID.
inline qint64 add(const QSqlDatabase &db, const QVariantMap &values)
{
    return fixture::insertRowId(db, QStringLiteral("期刊资料"), values);
}

// Periodicals Q01..Qn, titles 刊n, issue "n", class "TP3" + n % 3.
inline QList<qint64> addNumbered(const QSqlDatabase &db, int n)
{
    QList<qint64> ids;
    // The rows go in as one transaction, committed after the last insert.
    Db::Transaction t(db);
    // For i = 4 this adds number Q04, title 刊4, issue "4" and class TP31, as 4 % 3 is 1.
    for (int i = 1; i <= n; ++i)
        ids.append(
            add(db,
                { { QStringLiteral("期刊编号"), QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')) },
                  { QStringLiteral("期刊名称"), QStringLiteral("刊%1").arg(i) },
                  { QStringLiteral("期刊刊次"), QString::number(i) },
                  { QStringLiteral("中图分类"), QStringLiteral("TP3%1").arg(i % 3) } }));
    t.commit();
    return ids;
}

// Expected numbers with both ends included: numbers(9, 11) gives Q09, Q10, Q11, and from > to
// gives an empty list. The padding must stay the same as in addNumbered().
inline QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

// The where text is pasted into the SQL as it stands, so values belong in binds, one for each "?".
inline int count(const QSqlDatabase &db, const QString &table, const QString &where = QStringLiteral("1 = 1"),
                 const QVariantList &binds = {})
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(fixture::q(table), where),
                      binds)
        .toInt();
}

struct Windows
{
    // Must stay declared before db, which the constructor initialises from home.db().
    ShellHome home;
    QSqlDatabase db;
    TfrmqiKan *list = nullptr;
    TfrmAddqikan *dialog = nullptr;
    TfrmqikanMulu *contents = nullptr;
    TfrmAddQikanMulu *article = nullptr;

    explicit Windows(int oneToOne = 1, int pageSize = 10, const QString &extraIni = {})
        : home(TestDb::currentEngine(), extraIni), db(home.db())
    {
        catalogue::registerAll();
        sources::registerAll();
        WindowRegistry::instance().createStartupWindows();
        Db::exec(db, QStringLiteral("UPDATE \"参数设置\" SET \"分页记录\" = ?"), { pageSize });
        // No login dialog runs here, so the login fields are filled by hand.
        LoginState &login = LoginState::instance();
        login.OperatorName = QStringLiteral("张三");
        login.OneToOne = oneToOne;
        login.ParametersRead = true;
        list = frmqiKan();
        dialog = frmAddqikan();
        contents = frmqikanMulu();
        article = frmAddQikanMulu();
    }
    ~Windows()
    {
        if (list)
            list->hide();
        // The login state outlives this object; without the reset the next test would start with
        // this operator.
        LoginState::instance().reset();
    }

    void showList()
    {
        list->show();
        QCoreApplication::processEvents();
    }

    QStringList column(DBGridEh *grid, const QString &field) const
    {
        // loadedRows() counts what the model has loaded so far, so a long result would be cut
        // short without fetching the rest first.
        grid->queryModel()->fetchAll();
        QStringList out;
        for (int r = 0; r < grid->loadedRows(); ++r)
            out << grid->value(r, field).toString();
        return out;
    }
    QStringList column(const QString &field) const { return column(list->DBGridEh1, field); }
};

} // namespace qikan
