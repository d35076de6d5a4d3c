#pragma once

// The book list and dialog on a home folder with the data module, the core
// and catalogue windows registered, in the full or the light list mode.

#include "BookFixture.h"
#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/books/bookDlg.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "shell/loginDlg.h"

#include <QLabel>

namespace books {

struct Windows
{
    ShellHome home;
    QSqlDatabase db;
    Tfrmbook *list = nullptr;
    TfrmAddBook *dialog = nullptr;

    explicit Windows(bool fullMode, int pageSize = 10) : home(TestDb::currentEngine()), db(home.db())
    {
        catalogue::registerAll();
        WindowRegistry::instance().createStartupWindows();
        Tdm::instance().ListMode = fullMode ? QStringLiteral("12345") : QStringLiteral("0");
        Db::exec(db, QStringLiteral("UPDATE \"参数设置\" SET \"分页记录\" = ?"), { pageSize });
        if (Tfrmlogin *login = frmlogin()) {
            login->OperatorName = QStringLiteral("张三");
            login->OneToOne = 1;
            login->KindCondition = QStringLiteral("[书籍名称],[标准ISBN],[作者信息],[出版社名]");
        }
        list = frmbook();
        dialog = frmAddBook();
    }
    ~Windows()
    {
        if (list)
            list->hide();
    }

    // Shows the list (its FormShow runs) without a modal loop.
    void showList()
    {
        list->show();
        QCoreApplication::processEvents();
    }

    QStringList column(const QString &field) const
    {
        DBGridEh *grid = list->DBGridEh1;
        grid->queryModel()->fetchAll();
        QStringList out;
        for (int r = 0; r < grid->loadedRows(); ++r)
            out << grid->value(r, field).toString();
        return out;
    }
};

} // namespace books
