#include <QtTest>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/money/addfkDlg.h"
#include "circulation/money/fkDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/WindowRegistry.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "reports/RegisterReports.h"
#include "sources/RegisterSources.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

// Every date picker of the period, entry and condition windows, typed into
// as a user types: into the field by Tab or by a click, then the date key
// by key.
namespace {

const QDate kToday(2024, 6, 1);
const QDate kTyped(2024, 12, 31);

struct Picker
{
    const char *window;
    const char *field;
};

const Picker kPickers[] = {
    { "frmClear", "DateTimePicker1" },
    { "frmClear", "DateTimePicker2" },
    { "frmAddFk", "DateTimePicker1" },
    { "frmReaderCz", "DateTimePicker2" },
    { "frmfk", "DateTimePicker1" },
    { "frmfk", "DateTimePicker2" },
    { "frmBookSort", "DateTimePicker1" },
    { "frmBookSort", "DateTimePicker2" },
    { "frmqikansort", "DateTimePicker1" },
    { "frmqikansort", "DateTimePicker2" },
    { "frmReaderSort", "DateTimePicker1" },
    { "frmReaderSort", "DateTimePicker2" },
    { "frmReaderSortType", "DateTimePicker1" },
    { "frmReaderSortType", "DateTimePicker2" },
    { "frmReaderSortDep", "DateTimePicker1" },
    { "frmReaderSortDep", "DateTimePicker2" },
    { "frmBookZL", "DateTimePicker1" },
    { "frmBookZL", "DateTimePicker2" },
    { "frmFaKuan", "DateTimePicker1" },
    { "frmFaKuan", "DateTimePicker2" },
    { "frmbookZx", "DateTimePicker1" },
    { "frmQikanZx", "DateTimePicker1" },
    { "frmFind", "DateTimePicker1" },
    { "frmFindTy", "DateTimePicker1" },
};

bool takesTab(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// A widget whose Tab moves the focus on (a grid or a chart keeps it).
bool plainField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractButton *>(w);
}

// Into the field by Tab from the field before it, or by Shift+Tab from the
// one after it where the one before keeps its Tab.
void tabInto(DateField *field)
{
    QWidget *before = field->previousInFocusChain();
    while (before != field && !takesTab(before))
        before = before->previousInFocusChain();
    if (plainField(before)) {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        return;
    }
    QWidget *after = field->nextInFocusChain();
    while (after != field && !takesTab(after))
        after = after->nextInFocusChain();
    after->setFocus();
    QTest::keyClick(after, Qt::Key_Backtab);
}

// The window as its command shows it; the general condition builder shows
// its date picker once a date field is chosen.
QWidget *showWindow(const QString &name)
{
    QWidget *w = WindowRegistry::instance().window(name);
    if (!w)
        return nullptr;
    if (auto *find = qobject_cast<TfrmFindTy *>(w))
        find->TableNames = QStringLiteral("书籍资料");
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    if (auto *find = qobject_cast<TfrmFindTy *>(w)) {
        auto *fields = find->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("入库时间")));
        find->ComboBox1Click();
    }
    return w;
}

// Every window shows today when it opens, but the class statistics keeps
// the dates of its last use.
void startFromToday(DateField *picker)
{
    if (picker->window()->objectName() == QLatin1String("frmBookZL"))
        picker->setDate(kToday);
    QCOMPARE(picker->date(), kToday);
}

QVariantList lostFineDates(const QSqlDatabase &db, const QString &readerNo)
{
    QVariantList out;
    QSqlQuery q = Db::exec(db, QStringLiteral(R"(SELECT "罚款日期" FROM "丢失罚款" WHERE "读者编号" = ?)"),
                           { readerNo });
    while (q.next())
        out << q.value(0).toDate();
    return out;
}

void addFine(const QSqlDatabase &db, const QString &readerNo, const QDate &day)
{
    Db::exec(db, QStringLiteral(R"(INSERT INTO "丢失罚款" ("读者编号", "读者姓名", "罚款金额", "罚款日期")
                               VALUES (?, ?, ?, ?))"),
             { readerNo, QStringLiteral("张三"), 5, Dialect::of(db).dateValue(day) });
}

} // namespace

class TestDatePickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellHome> m_home;
    QWidget m_rest;

    // A home on the engine; a new one when asked, or when the engine changes.
    ShellHome &home(TestDb::Engine engine, bool fresh = false)
    {
        if (fresh || !m_home || m_home->engine() != engine) {
            m_home.reset();
            m_home = std::make_unique<ShellHome>(engine);
            // The back office, as the program loads it after the log-in form.
            catalogue::registerAll();
            circulation::registerAll();
            sources::registerAll();
            reports::registerAll();
        }
        return *m_home;
    }

private slots:
    void init() { Clock::setNow(QDateTime(kToday, QTime(9, 0))); }
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        // A window the next one takes the activation from: the offscreen
        // platform does not activate again the window it last activated.
        m_rest.show();
        QVERIFY(QTest::qWaitForWindowActive(&m_rest));
        Clock::reset();
    }
    void cleanupTestCase() { m_home.reset(); }

    void typedDateIsTaken_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("byClick");
        for (const Picker &p : kPickers) {
            for (const bool click : { false, true }) {
                QTest::addRow("%s.%s %s", p.window, p.field, click ? "click" : "Tab")
                    << QString::fromLatin1(p.window) << QString::fromLatin1(p.field) << click;
            }
        }
    }
    void typedDateIsTaken()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(bool, byClick);
        home(TestDb::Engine::SQLite);
        MessagesRecorder::Scope rec;
        QWidget *w = showWindow(window);
        QVERIFY(w);
        auto *picker = w->findChild<DateField *>(field);
        QVERIFY(picker && picker->isVisible());
        QVERIFY(picker->isRequired());
        startFromToday(picker);
        // The whole date and the arrow show, however narrow the window.
        w->resize(1, 1);
        QTRY_VERIFY(picker->width() >= picker->fontMetrics().horizontalAdvance(picker->text()) + 16);
        if (byClick) {
            picker->clearFocus(); // the window may have given it the focus
            QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(8, picker->height() / 2));
        } else {
            tabInto(picker);
        }
        QCOMPARE(QApplication::focusWidget(), picker);
        QTest::keyClicks(picker, u"2024-12-31"_qs);
        QCOMPARE(picker->date(), kTyped);
        QTest::keyClick(picker, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != picker);
        QCOMPARE(picker->text(), u"2024-12-31"_qs);
        QCOMPARE(picker->date(), kTyped);
        QVERIFY(rec->entries.isEmpty());
    }

    // The calendar opens under a click on the arrow; a day chosen there is
    // the picker's.
    void calendarOpensByTheMouse_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        for (const Picker &p : kPickers) {
            QTest::addRow("%s.%s", p.window, p.field)
                << QString::fromLatin1(p.window) << QString::fromLatin1(p.field);
        }
    }
    void calendarOpensByTheMouse()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        home(TestDb::Engine::SQLite);
        QWidget *w = showWindow(window);
        QVERIFY(w);
        auto *picker = w->findChild<DateField *>(field);
        startFromToday(picker);
        auto *arrow = picker->findChild<QToolButton *>();
        QVERIFY(arrow && arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTRY_VERIFY(picker->calendarPopup() && picker->calendarPopup()->isVisible());
        auto *days = picker->calendar()->findChild<QAbstractItemView *>();
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!picker->calendarPopup()->isVisible());
        QCOMPARE(picker->date(), kToday.addDays(1));
    }

    void typedFineDateIsStored_data() { TestDb::addEngineRows(); }
    void typedFineDateIsStored()
    {
        ShellHome &h = home(TestDb::currentEngine(), true);
        Db::exec(h.db(), QStringLiteral(R"(INSERT INTO "读者资料" ("读者编号", "读者姓名") VALUES (?, ?))"),
                 { u"R001"_qs, u"张三"_qs });
        MessagesRecorder::Scope rec;
        auto *w = qobject_cast<TfrmAddFk *>(showWindow(u"frmAddFk"_qs));
        QVERIFY(w);
        QTest::keyClicks(w->Edit1, u"R001"_qs);
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        QCOMPARE(w->Edit2->text(), u"张三"_qs);
        w->Edit5->selectAll();
        QTest::keyClicks(w->Edit5, u"12"_qs);
        w->Edit6->setFocus();
        QTest::keyClick(w->Edit6, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->DateTimePicker1);
        QTest::keyClicks(w->DateTimePicker1, u"2024-12-31"_qs);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList { u"操作成功！"_qs });
        QCOMPARE(lostFineDates(h.db(), u"R001"_qs), QVariantList { kTyped });
    }

    // The fines of a typed period; a search while the picker still shows
    // an unfinished date (the search button takes no focus) is refused.
    void typedPeriodFindsItsFines_data() { TestDb::addEngineRows(); }
    void typedPeriodFindsItsFines()
    {
        ShellHome &h = home(TestDb::currentEngine(), true);
        for (const QDate &day : { kTyped.addDays(-1), kTyped, kTyped.addDays(1) })
            addFine(h.db(), day.toString(u"MMdd"_qs), day);
        MessagesRecorder::Scope rec;
        auto *w = qobject_cast<Tfrmfk *>(showWindow(u"frmfk"_qs));
        QVERIFY(w);
        QCOMPARE(w->DBGridEh1->loadedRows(), 3);
        for (DateField *picker : { w->DateTimePicker1, w->DateTimePicker2 }) {
            picker->clearFocus();
            QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(8, picker->height() / 2));
            QTest::keyClicks(picker, u"2024-12-31"_qs);
        }
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(w->DBGridEh1->loadedRows(), 1);
        QCOMPARE(w->DBGridEh1->value(0, u"读者编号"_qs).toString(), u"1231"_qs);
        QVERIFY(rec->entries.isEmpty());

        QTest::keyClick(w->DateTimePicker2, Qt::Key_Backspace);
        QTest::keyClick(w->DateTimePicker2, Qt::Key_Backspace); // "2024-12-"
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList { u"罚款时间输入错误！请按yyyy-MM-dd输入日期。"_qs });
        QCOMPARE(QApplication::focusWidget(), w->DateTimePicker2);
        QCOMPARE(w->DBGridEh1->loadedRows(), 1);
    }
};

QTEST_MAIN(TestDatePickers)
#include "tst_datepickers.moc"
