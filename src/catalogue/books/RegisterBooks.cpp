#include "catalogue/books/RegisterBooks.h"

#include "catalogue/books/addbookDlg.h"
#include "catalogue/books/bookDlg.h"
#include "core/WindowRegistry.h"

namespace catalogue {

void registerBookWindows()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmbook"), [] { return new Tfrmbook; }, true);
    r.addWindow(
        QStringLiteral("frmAddBook"), [] { return new TfrmAddBook; }, true);

    // 【系统管理】 "书籍资料管理" (also the toolbar's "书籍管理").
    r.addCommand(QStringLiteral("N3"), [] {
        if (Tfrmbook *list = frmbook())
            list->exec();
    });
    // 【基本操作】 "新增书籍" (F7): a new row of the list's query and the dialog.
    r.addCommand(QStringLiteral("N31"), [] {
        if (Tfrmbook *list = frmbook())
            list->addFromMainWindow();
    });
}

} // namespace catalogue
