/*
 * Makes the statistics windows known to the window registry and ties menu and toolbar commands to
 * them. registerStatistics first adds a factory per window name, then the commands, which look
 * their window up by that name when they run. Some windows are shown placed, others run modally,
 * and the grouped ones get their column selected first. The window names in both halves must
 * therefore agree.
 */
#include "reports/statistics/RegisterStats.h"

#include "catalogue/books/bookDlg.h"
#include "core/WindowRegistry.h"
#include "core/Workspace.h"
#include "reports/statistics/booktjDlg.h"
#include "reports/statistics/bookzlDlg.h"
#include "reports/statistics/fakuanDlg.h"
#include "reports/statistics/fenleiDlg.h"
#include "reports/statistics/sortDlg.h"
#include "reports/statistics/todayDlg.h"

namespace reports {

namespace {

// T needs a constructor callable without arguments. The window is built when the registry calls
// the factory, not during registration.
template <class T> void addWindow(const char *name)
{
    WindowRegistry::instance().addWindow(QString::fromLatin1(name), [] { return new T; });
}

// The result may be null, so each command tests it before use.
template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}

// The lambda keeps the bare pointer name, so the text must outlive the command; string literals
// do.
template <class T> void placed(const char *command, const char *name)
{
    WindowRegistry::instance().addCommand(QString::fromLatin1(command), [name] {
        if (auto *w = window<T>(name))
            Workspace::showPlaced(w);
    });
}

// A statistics menu item: the window grouped by its column, modally.
template <class T> void grouped(const char *command, const char *name, const QString &column)
{
    // column is copied into the lambda because the caller's string ends with its loop pass. If
    // select() refuses the column, the window is not opened.
    WindowRegistry::instance().addCommand(QString::fromLatin1(command), [name, column] {
        if (auto *w = window<T>(name)) {
            if (w->select(column))
                w->exec();
        }
    });
}

} // namespace

void registerStatistics()
{
    WindowRegistry &r = WindowRegistry::instance();
    addWindow<TfrmToday>("frmToday");
    addWindow<TfrmFaKuan>("frmFaKuan");
    addWindow<TfrmBookSort>("frmBookSort");
    addWindow<Tfrmqikansort>("frmqikansort");
    addWindow<TfrmReaderSort>("frmReaderSort");
    addWindow<TfrmReaderSortType>("frmReaderSortType");
    addWindow<TfrmReaderSortDep>("frmReaderSortDep");
    addWindow<Tfrmbookfenlei>("frmbookfenlei");
    addWindow<TfrmQikanFenLei>("frmQikanFenLei");
    addWindow<TfrmReaderFenlei>("frmReaderFenlei");
    addWindow<TfrmYinXiangFenlei>("frmYinXiangFenlei");
    addWindow<TfrmBookZL>("frmBookZL");
    addWindow<TfrmbookTj>("frmbookTj");

    // Toolbar "今日数据".
    r.addCommand(QStringLiteral("SpeedButton23"), [] {
        if (auto *w = window<TfrmToday>("frmToday"))
            w->exec();
    });
    placed<TfrmFaKuan>("N122", "frmFaKuan");
    placed<TfrmBookSort>("N57", "frmBookSort");
    placed<Tfrmqikansort>("N58", "frmqikansort");
    placed<TfrmReaderSort>("N59", "frmReaderSort");
    placed<TfrmReaderSortType>("N140", "frmReaderSortType");
    placed<TfrmReaderSortDep>("N171", "frmReaderSortDep");
    r.addCommand(QStringLiteral("N176"), [] {
        if (auto *w = window<TfrmBookZL>("frmBookZL")) {
            // Adds the maximized flag to the present state and leaves the other flags as they are.
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
            w->exec();
        }
    });

    // One row per grouped menu item. Each column also appears in that kind's list in groupDef; for
    // example, N75 opens frmbookfenlei grouped by 分类名称.
    const struct
    {
        const char *command;
        int kind; // 0 books, 1 periodicals, 2 readers, 3 audio-visual
        const char16_t *column;
    } items[] = {
        { "N8", 0, u"书籍名称" },  { "N74", 0, u"作者信息" }, { "N75", 0, u"分类名称" },
        { "N76", 0, u"出版社名" }, { "N78", 0, u"存放位置" }, { "N77", 0, u"书籍开本" },
        { "N79", 0, u"所属语种" }, { "N80", 0, u"印刷版面" }, { "N81", 1, u"期刊名称" },
        { "N82", 1, u"主编信息" }, { "N83", 1, u"分类名称" }, { "N84", 1, u"出版社名" },
        { "N85", 1, u"存放位置" }, { "N88", 1, u"期刊刊期" }, { "N86", 1, u"期刊开本" },
        { "N87", 1, u"所属语种" }, { "N89", 2, u"读者性别" }, { "N90", 2, u"读者类型" },
        { "N91", 2, u"单位部门" }, { "N142", 3, u"名称" },
    };
    for (const auto &i : items) {
        const QString column = QString::fromUtf16(i.column);
        // The window class is a template argument and must be known at compile time, so the
        // table's number is mapped to a class here. The default branch takes kind 3.
        switch (i.kind) {
        case 0:
            grouped<Tfrmbookfenlei>(i.command, "frmbookfenlei", column);
            break;
        case 1:
            grouped<TfrmQikanFenLei>(i.command, "frmQikanFenLei", column);
            break;
        case 2:
            grouped<TfrmReaderFenlei>(i.command, "frmReaderFenlei", column);
            break;
        default:
            grouped<TfrmYinXiangFenlei>(i.command, "frmYinXiangFenlei", column);
            break;
        }
    }

    // The book list's "统计汇总": its filter and title grouping as they stand.
    r.addCommand(QStringLiteral("frmbook.N22"), [] {
        // The totals need the book list's filter, so the list is looked up with existing().
        // qobject_cast passes a null on, and the command then does nothing.
        auto *list = qobject_cast<Tfrmbook *>(WindowRegistry::instance().existing(QStringLiteral("frmbook")));
        auto *w = window<TfrmbookTj>("frmbookTj");
        if (!list || !w)
            return;
        // Handed over on every run and before exec(), because the dialog reads both when its count
        // is started.
        w->WhereText = list->FilterText;
        w->KindCondition = list->KindCondition;
        w->exec();
    });
}

} // namespace reports
