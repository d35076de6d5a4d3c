/*
 * Runs the registered statistics commands by name and reads back what their windows show. Each
 * check hands ModalDriver a callback before it runs the command; the callback reads the open
 * window into locals and closes it, and the locals are compared once the command has returned. The
 * clock stands still at one day, which makes today's figures predictable. Rows go straight into
 * the database of a ShellHome built for the engine under test.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "StatsFixture.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/books/bookDlg.h"
#include "core/Clock.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "reports/statistics/RegisterStats.h"
#include "reports/statistics/booktjDlg.h"
#include "reports/statistics/fakuanDlg.h"
#include "reports/statistics/fenleiDlg.h"
#include "reports/statistics/sortDlg.h"
#include "reports/statistics/todayDlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using fixture::insertRow;

namespace {
const QDate kToday(2026, 3, 10);
} // namespace

// The main window's commands and the book list's totals item open the
// statistics windows through the registry.
class TestStatCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init() { Clock::setNow(QDateTime(kToday, QTime(9, 0))); }
    // The registry is shared by the whole program, so its windows are destroyed here; otherwise
    // the next test could meet windows left over from this home.
    void cleanup()
    {
        WindowRegistry::instance().destroyWindows();
        Clock::reset();
    }

    void commandsOpenTheirWindows()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        // One row holding two copies: a count of rows would give 1, so the expected "2" proves
        // that copies are summed.
        insertRow(
            h.db(), u"书籍资料"_qs,
            { { u"出版社名"_qs, u"人民出版社"_qs }, { u"藏书总量"_qs, 2 }, { u"入库时间"_qs, kToday } });
        reports::registerStatistics();
        WindowRegistry &r = WindowRegistry::instance();

        QString todayBooks;
        ModalDriver::onNext<TfrmToday>([&](TfrmToday *w) {
            todayBooks = w->Edit1->text();
            w->BitBtn2Click();
        });
        QVERIFY(r.run(u"SpeedButton23"_qs));
        QCOMPARE(todayBooks, u"2"_qs);

        bool checked = false;
        QString title;
        ModalDriver::onNext<Tfrmbookfenlei>([&](Tfrmbookfenlei *w) {
            // The fourth radio button must come already chosen by the command, and the first
            // column title must follow that choice.
            checked = w->RadioButtons[3]->isChecked();
            title = w->DBGridEh1->model()->headerData(0, Qt::Horizontal).toString();
            w->BitBtn1Click();
        });
        QVERIFY(r.run(u"N76"_qs));
        QVERIFY(checked);
        QCOMPARE(title, u"出版社名"_qs);

        const QList<QPair<QString, QString>> placed = {
            { u"N122"_qs, u"租金罚款统计"_qs },       { u"N57"_qs, u"书籍借阅排行榜"_qs },
            { u"N58"_qs, u"期刊借阅排行榜"_qs },      { u"N59"_qs, u"读者借阅排行榜"_qs },
            { u"N140"_qs, u"读者类型借阅排行榜"_qs }, { u"N171"_qs, u"读者部门借阅排行榜"_qs },
            { u"N176"_qs, u"书籍分类统计"_qs },       { u"N142"_qs, u"音像制品分类统计"_qs },
            { u"N89"_qs, u"读者资料分类统计"_qs },    { u"N88"_qs, u"期刊资料分类统计"_qs },
        };
        // Taking any QDialog lets one callback serve all these commands; the caption tells which
        // window really came up.
        for (const auto &[command, caption] : placed) {
            QString shown;
            ModalDriver::onNext<QDialog>([&](QDialog *d) {
                shown = d->windowTitle();
                d->reject();
            });
            QVERIFY2(r.run(command), qPrintable(command));
            QCOMPARE(shown, caption);
        }
    }

    // The books hold 4 and 9 copies. With the list filtered to TP the window must show 4; if the
    // filter were lost on the way, both books would count and give 13.
    void bookListTotalsItemHandsOverItsFilter()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        const QSqlDatabase db = h.db();
        insertRow(db, u"书籍资料"_qs,
                  { { u"书籍编号"_qs, u"B1"_qs }, { u"中图分类"_qs, u"TP"_qs }, { u"藏书总量"_qs, 4 } });
        insertRow(db, u"书籍资料"_qs,
                  { { u"书籍编号"_qs, u"B2"_qs }, { u"中图分类"_qs, u"A"_qs }, { u"藏书总量"_qs, 9 } });
        catalogue::registerAll();
        reports::registerStatistics();
        Tfrmbook *list = frmbook();
        list->FormShow();
        QVERIFY(list->N22->isEnabled());
        list->FilterText = catalogue::ListFilter::of(u"\"中图分类\" = ?"_qs, { u"TP"_qs });
        QString copies;
        ModalDriver::onNext<TfrmbookTj>([&](TfrmbookTj *w) {
            w->Button1Click();
            copies = w->Label17->text();
            w->Button2Click();
        });
        list->N22->trigger();
        QCOMPARE(copies, u"4"_qs);
    }
};

QTEST_MAIN(TestStatCommands)
#include "tst_statcommands.moc"
