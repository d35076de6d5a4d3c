/*
 * Registers the query windows under names and the menu commands that open them. A command looks up
 * its window by name when it runs, sets the caption and, for a preset view, loads a query before
 * the modal exec. Several commands share one window, so each sets the caption anew. Query builders
 * run inside the command and thus use the day and database of that moment, not of registration.
 */
#include "reports/queries/QueryCommands.h"

#include "core/Clock.h"
#include "core/Dialect.h"
#include "core/WindowRegistry.h"
#include "reports/queries/BrowseWindow.h"
#include "reports/queries/LoanQueryWindow.h"

namespace reports {

namespace {

// T must be the class registered under this name. Callers here test the pointer before using it.
template <class T> T *window(const char *name)
{
    return WindowRegistry::instance().get<T>(QString::fromLatin1(name));
}

// Registers a factory, so no window is constructed at this point.
template <class T> void addWindow(const char *name)
{
    WindowRegistry::instance().addWindow(QString::fromLatin1(name), [] { return new T; });
}

// A plain opening: the caption, and whatever result the window last held.
template <class T> void addPlain(const char *command, const char *name, const char *caption)
{
    // The lambda captures the pointers, not the text, so name and caption must live as long as the
    // registry; string literals do. The caption is set each time because a preset may have left
    // its own on the same window.
    WindowRegistry::instance().addCommand(QString::fromLatin1(command), [name, caption] {
        if (auto *w = window<T>(name)) {
            w->setWindowTitle(QString::fromUtf8(caption));
            w->exec();
        }
    });
}

QString todayCaption(const char *suffix)
{
    return QStringLiteral("【") + Clock::today().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("】 ") + QString::fromUtf8(suffix);
}

// A preset view: the window's query replaced, a caption of its own.
template <class T, class Make> void addPreset(const char *command, const char *name, Make make)
{
    // make receives the window because the query depends on its profile and database. Query and
    // caption come before exec, which does not return until the window is closed.
    WindowRegistry::instance().addCommand(QString::fromLatin1(command), [name, make] {
        auto *w = window<T>(name);
        if (!w)
            return;
        const auto [query, caption] = make(*w);
        w->openQuery(query);
        w->setWindowTitle(caption);
        w->exec();
    });
}

// For browse windows: the profile's addedColumn decides what "added" means, 入库时间 for items and
// 办证日期 for readers.
template <class T> void addAddedToday(const char *command, const char *name, const char *suffix)
{
    addPreset<T>(command, name, [suffix](T &w) {
        return std::pair { BrowseQueries::addedOn(w.profile(), Clock::today(), Dialect::of(w.database())),
                           todayCaption(suffix) };
    });
}

// For loan windows: the profile's dayColumn makes this the lending day in a loan window and the
// return day in a return window.
template <class T> void addLoansToday(const char *command, const char *name, const char *suffix)
{
    addPreset<T>(command, name, [suffix](T &w) {
        return std::pair { LoanQueries::onDay(w.profile(), Clock::today(), Dialect::of(w.database())),
                           todayCaption(suffix) };
    });
}

} // namespace

// Commands refer to windows by string, so each name below has to repeat one registered here, with
// the same class.
void registerQueryWindows()
{
    addWindow<Tfrmbookfind>("frmbookfind");
    addWindow<Tfrmqikanfind>("frmqikanfind");
    addWindow<Tfrmreaderfind>("frmreaderfind");
    addWindow<TfrmbooklendFind>("frmbooklendFind");
    addWindow<Tfrmbookreturnfind>("frmbookreturnfind");
    addWindow<Tfrmqikanlendfind>("frmqikanlendfind");
    addWindow<Tfrmqikanreturnfind>("frmqikanreturnfind");

    // 【系统查询】
    addPlain<Tfrmbookfind>("N40", "frmbookfind", "书籍资料查询");
    addPlain<TfrmbooklendFind>("N41", "frmbooklendFind", "书籍借阅查询");
    addPlain<Tfrmbookreturnfind>("N42", "frmbookreturnfind", "书籍归还查询");
    addPlain<Tfrmqikanfind>("N44", "frmqikanfind", "期刊资料查询");
    addPlain<Tfrmqikanlendfind>("N45", "frmqikanlendfind", "期刊借阅查询");
    addPlain<Tfrmqikanreturnfind>("N46", "frmqikanreturnfind", "期刊归还查询");
    addPlain<Tfrmreaderfind>("N48", "frmreaderfind", "读者资料查询");
    // Opens the reader window with the same query as its 到期查询 button.
    addPreset<Tfrmreaderfind>("N121", "frmreaderfind", [](Tfrmreaderfind &w) {
        return std::pair { BrowseQueries::expiredReaders(Clock::today(), Dialect::of(w.database())),
                           QStringLiteral("读者借阅证到期查询") };
    });

    // 【今日信息】
    addAddedToday<Tfrmbookfind>("N124", "frmbookfind", "入库书籍");
    addAddedToday<Tfrmqikanfind>("N125", "frmqikanfind", "入库期刊");
    addAddedToday<Tfrmreaderfind>("N126", "frmreaderfind", "办证读者");
    addLoansToday<TfrmbooklendFind>("N128", "frmbooklendFind", "借出图书");
    addLoansToday<Tfrmbookreturnfind>("N131", "frmbookreturnfind", "归还图书");
    addLoansToday<Tfrmqikanlendfind>("N129", "frmqikanlendfind", "借出期刊");
    addLoansToday<Tfrmqikanreturnfind>("N132", "frmqikanreturnfind", "归还期刊");
}

} // namespace reports
