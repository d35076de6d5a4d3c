/*
 * Drives the date pickers of many windows with real key presses and mouse clicks, and checks both
 * the picker and the command that reads it. One table lists the pickers for the typing and
 * calendar tests; a second, dateCommands, describes how to make a window ready and how to measure
 * what its command changed. Windows come from the registry through showWindow, inside a ShellHome
 * that either lasts over several rows or is built anew where data changes. Each test ends by
 * hiding all windows and activating a neutral one, since focus and activation carry over between
 * rows.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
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
#include "core/find/TfrmFind.h"
#include "core/find/TfrmFindTy.h"
#include "core/grid/DBGridEh.h"
#include "core/reportengine/yulanDlg.h"
#include "reports/RegisterReports.h"
#include "sources/RegisterSources.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Every date picker of the period, entry and condition windows, typed into
// as a user types: into the field by Tab or by a click, then the date key
// by key.
namespace {

// The typed date differs from today in month and day, so a picker that ignored part of the typing
// would be found out.
const QDate kToday(2024, 6, 1);
const QDate kTyped(2024, 12, 31);

struct Picker
{
    const char *window;
    const char *field;
};

// The window is the name known to the registry, the field the object name of the picker in it.
// Both tests on single pickers make their rows from this table, so a new picker is covered by
// adding a line.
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

// The focus chain also holds hidden, disabled and click-only widgets, which a real Tab passes
// over; the walk in tabInto has to skip them too.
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
    // The focus chain is a ring, so the walk comes back to the field itself when nothing else
    // takes Tab; that is the stop condition.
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
    // Here the widget before would swallow the Tab key, so the field is entered from behind.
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
    // The table has to be set before the window is shown, and the field is chosen only after it is
    // active, when the list can be searched by name.
    if (auto *find = qobject_cast<TfrmFindTy *>(w))
        find->TableNames = QStringLiteral("书籍资料");
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    if (auto *find = qobject_cast<TfrmFindTy *>(w)) {
        auto *fields = find->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("入库时间")));
        // Setting the index in code does not count as a user's activation of the list, so the
        // handler is called directly to bring up the date picker.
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

// The values are turned into QDate because the engines may hand back a date in different types;
// the caller can then compare with plain dates.
QVariantList lostFineDates(const QSqlDatabase &db, const QString &readerNo)
{
    QVariantList out;
    QSqlQuery q = Db::exec(db, QStringLiteral(R"(SELECT "罚款日期" FROM "丢失罚款" WHERE "读者编号" = ?)"),
                           { readerNo });
    while (q.next())
        out << q.value(0).toDate();
    return out;
}

// The date goes through the engine's Dialect before it is bound. Name and amount are fixed, so
// fines differ only by reader number and day.
void addFine(const QSqlDatabase &db, const QString &readerNo, const QDate &day)
{
    Db::exec(db, QStringLiteral(R"(INSERT INTO "丢失罚款" ("读者编号", "读者姓名", "罚款金额", "罚款日期")
                               VALUES (?, ?, ?, ?))"),
             { readerNo, QStringLiteral("张三"), 5, Dialect::of(db).dateValue(day) });
}

// A table name cannot be bound as a parameter, so it is quoted into the statement.
int rowsOf(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quote(table))).toInt();
}

// Returns null after a warning when the child is missing. Several helpers use the result at once,
// so the warning is what names the wrong window or field.
template <typename T> T *child(QWidget *w, const char *name)
{
    auto *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("%s has no %s", qPrintable(w->objectName()), name);
    return c;
}

// A reader, a book and a periodical, each returned once in March (inside a
// period that ends today) and once in December; lost fines on those days.
const QDate kMarch(2024, 3, 1), kDecember(2024, 12, 10);

void seedPeriods(const QSqlDatabase &db)
{
    const Dialect d = Dialect::of(db);
    Db::exec(
        db,
        QStringLiteral(R"(INSERT INTO "读者资料" ("读者编号", "读者姓名", "读者类型", "单位部门", "押金金额")
                                   VALUES ('R001', '张三', '普通读者', '一部', 100))"));
    Db::exec(db, QStringLiteral(R"(INSERT INTO "书籍资料" ("书籍编号", "书籍名称", "中图分类", "入库时间")
                                   VALUES ('A001', '平凡的世界', 'I247', ?))"),
             { d.dateValue(kMarch) });
    Db::exec(db,
             QStringLiteral(R"(INSERT INTO "期刊资料" ("期刊编号", "期刊名称") VALUES ('Q001', '读者'))"));
    // The returns refer to books and periodicals by their generated ID but to readers by number,
    // so the two IDs are read back first.
    const qint64 book
        = Db::scalar(db, QStringLiteral(R"(SELECT "ID" FROM "书籍资料" WHERE "书籍编号" = 'A001')"))
              .toLongLong();
    const qint64 periodical
        = Db::scalar(db, QStringLiteral(R"(SELECT "ID" FROM "期刊资料" WHERE "期刊编号" = 'Q001')"))
              .toLongLong();
    // Two rows per table on purpose: a period from January to today holds only the March one, and
    // an end date of 31 December brings in the other.
    for (const QDate &day : { kMarch, kDecember }) {
        Db::exec(
            db,
            QStringLiteral(
                R"(INSERT INTO "书籍归还清单" ("读者索引", "书籍索引", "归还日期") VALUES ('R001', ?, ?))"),
            { book, d.dateValue(day) });
        Db::exec(
            db,
            QStringLiteral(
                R"(INSERT INTO "期刊归还清单" ("读者索引", "期刊索引", "归还日期") VALUES ('R001', ?, ?))"),
            { periodical, d.dateValue(day) });
        addFine(db, u"R001"_qs, day);
    }
}

// A number typed into Edit1 and looked up by Enter, as at the desk.
void lookUp(QWidget *w, const QString &number)
{
    auto *edit = child<QLineEdit>(w, "Edit1");
    edit->setFocus();
    // Selecting everything first makes the typed number replace what an earlier look-up left.
    edit->selectAll();
    QTest::keyClicks(edit, number);
    QTest::keyClick(edit, Qt::Key_Return);
}

void retypeAmount(QWidget *w, const char *field, const QString &amount)
{
    auto *edit = child<QLineEdit>(w, field);
    edit->selectAll();
    QTest::keyClicks(edit, amount);
}

// The start of a period before March, and the period chosen.
void fromJanuary(QWidget *w, bool byPeriod = false)
{
    child<DateField>(w, "DateTimePicker1")->setDate(QDate(2024, 1, 1));
    if (byPeriod)
        child<QRadioButton>(w, "RadioButton2")->setChecked(true);
}

// The previews a print command showed.
int previewsShown = 0;

// What a grid shows: -1 while it is closed.
int gridRows(QWidget *w)
{
    auto *grid = child<DBGridEh>(w, "DBGridEh1");
    return grid->isOpen() ? grid->loadedRows() : -1;
}

// A command that reads a date picker of its window: the window made ready
// for it (everything but the date), and what the command changes.
struct DateCommand
{
    const char *window;
    const char *field;
    const char *button;
    QString caption; // of the refusal
    bool enterRuns; // Enter in the picker runs the command (the default button)
    // Must run without any message appearing, as the test checks for that before it goes on.
    std::function<void(QWidget *)> prepare;
    std::function<QVariant(const QSqlDatabase &, QWidget *)> outcome;
};

// The test rows store only a position in this list, and the test builds the list again to look it
// up, so the order must be the same at each call.
QList<DateCommand> dateCommands()
{
    // The ranking windows differ only in name. The pointer is stored as it is, which works because
    // string literals last for the whole run.
    const auto ranking = [](const char *window) {
        return DateCommand { window,
                             "DateTimePicker2",
                             "Button1",
                             u"日期"_qs,
                             false,
                             [](QWidget *w) { fromJanuary(w, true); },
                             [](const QSqlDatabase &, QWidget *w) { return QVariant(gridRows(w)); } };
    };
    // Starting dates are picked so that the result changes. frmfk opens with both seeded fines in
    // its grid, so its period starts on 1 December and the finished search leaves one row; from
    // January both would stay and the search would look like no change. In frmFaKuan the period
    // from January takes in both fines of 5, and Edit8 reaches 10.00.
    return {
        { "frmClear", "DateTimePicker2", "BitBtn1", u"日期"_qs, true,
          [](QWidget *w) {
              fromJanuary(w);
              child<QCheckBox>(w, "CheckBox1")->setChecked(true);
          },
          [](const QSqlDatabase &db, QWidget *) { return QVariant(rowsOf(db, u"书籍归还清单"_qs)); } },
        { "frmAddFk", "DateTimePicker1", "BitBtn1", u"罚款日期"_qs, false,
          [](QWidget *w) {
              // The look-up comes first, because the fine is entered for the reader it finds; the
              // amount is filled in afterwards.
              lookUp(w, u"R001"_qs);
              retypeAmount(w, "Edit5", u"12"_qs);
          },
          [](const QSqlDatabase &db, QWidget *) { return QVariant(rowsOf(db, u"丢失罚款"_qs)); } },
        { "frmReaderCz", "DateTimePicker2", "BitBtn1", u"充扣日期"_qs, false,
          [](QWidget *w) {
              lookUp(w, u"R001"_qs);
              retypeAmount(w, "Edit4", u"20"_qs);
          },
          [](const QSqlDatabase &db, QWidget *) { return QVariant(rowsOf(db, u"读者充押金"_qs)); } },
        { "frmfk", "DateTimePicker2", "SpeedButton3", u"罚款时间"_qs, false,
          [](QWidget *w) { child<DateField>(w, "DateTimePicker1")->setDate(QDate(2024, 12, 1)); },
          [](const QSqlDatabase &, QWidget *w) { return QVariant(gridRows(w)); } },
        ranking("frmBookSort"),
        ranking("frmqikansort"),
        ranking("frmReaderSort"),
        ranking("frmReaderSortType"),
        ranking("frmReaderSortDep"),
        { "frmBookZL", "DateTimePicker2", "BitBtn1", u"日期"_qs, false,
          [](QWidget *w) { fromJanuary(w, true); },
          [](const QSqlDatabase &, QWidget *w) { return QVariant(gridRows(w)); } },
        { "frmFaKuan", "DateTimePicker2", "BitBtn1", u"日期"_qs, true, [](QWidget *w) { fromJanuary(w); },
          [](const QSqlDatabase &, QWidget *w) { return QVariant(child<QLineEdit>(w, "Edit8")->text()); } },
        { "frmFaKuan", "DateTimePicker2", "BitBtn2", u"日期"_qs, false,
          [](QWidget *w) {
              fromJanuary(w);
              // The count is cleared and the callback set before either run. The refused run must
              // not use the callback up: a preview opening there would raise the count and fail
              // the comparison, so it waits for the completed run.
              previewsShown = 0;
              ModalDriver::onNext<TfrmYulan>([](TfrmYulan *preview) {
                  ++previewsShown;
                  preview->reject();
              });
          },
          [](const QSqlDatabase &, QWidget *) { return QVariant(previewsShown); } },
        { "frmbookZx", "DateTimePicker1", "BitBtn1", u"注销日期"_qs, false,
          [](QWidget *w) { lookUp(w, u"A001"_qs); },
          [](const QSqlDatabase &db, QWidget *) { return QVariant(rowsOf(db, u"书籍注销"_qs)); } },
        { "frmQikanZx", "DateTimePicker1", "BitBtn1", u"注销日期"_qs, false,
          [](QWidget *w) { lookUp(w, u"Q001"_qs); },
          [](const QSqlDatabase &db, QWidget *) { return QVariant(rowsOf(db, u"期刊注销"_qs)); } },
        { "frmFind", "DateTimePicker1", "Button5", u"日期"_qs, false,
          [](QWidget *w) {
              // The date fields are handed over before the list is set to its first entry, which
              // does not exist until then.
              qobject_cast<TfrmFind *>(w)->setFields(u"书籍资料"_qs, {}, {}, { u"入库时间"_qs });
              child<QComboBox>(w, "ComboBox7")->setCurrentIndex(0);
          },
          [](const QSqlDatabase &, QWidget *w) {
              return QVariant(child<QTreeWidget>(w, "ListView1")->topLevelItemCount());
          } },
        { "frmFindTy", "DateTimePicker1", "SpeedButton1", u"日期"_qs, false,
          [](QWidget *w) { child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0); },
          [](const QSqlDatabase &, QWidget *w) {
              return QVariant(child<QTreeWidget>(w, "ListView1")->topLevelItemCount());
          } },
    };
}

} // namespace

// The home is kept between rows that only read, and rebuilt for tests that store or delete, so
// rows of the first kind share windows and must not depend on a new one.
class TestDatePickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellHome> m_home;
    QWidget m_rest;

    // A home on the engine; a new one when asked, or when the engine changes.
    ShellHome &home(TestDb::Engine engine, bool fresh = false)
    {
        if (fresh || !m_home || m_home->engine() != engine) {
            // The old home is destroyed before the next is built; assigning the new one directly
            // would have both alive for a moment. The registrations belong to each new home and
            // are repeated.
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
        // Goes through all top-level widgets rather than the registry, so popups and leftover
        // dialogs are hidden as well.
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
        // Each picker gives two rows, named like "frmClear.DateTimePicker1 Tab", one for each way
        // into the field.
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
        // Runs on SQLite alone, as typing into a picker stores nothing; the home is reused from
        // row to row.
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
        // The window is pushed down to its smallest size, and the picker must still be as wide as
        // its text plus 16 pixels for the arrow. The check is retried because the layout may
        // settle later.
        QTRY_VERIFY(picker->width() >= picker->fontMetrics().horizontalAdvance(picker->text()) + 16);
        if (byClick) {
            picker->clearFocus(); // the window may have given it the focus
            // The click lands near the left edge, in the text and away from the arrow that opens
            // the calendar.
            QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(8, picker->height() / 2));
        } else {
            tabInto(picker);
        }
        QCOMPARE(QApplication::focusWidget(), picker);
        QTest::keyClicks(picker, u"2024-12-31"_qs);
        // The date has to be taken as soon as the last key is typed, before the field is left; the
        // check after Tab shows that leaving does not change it.
        QCOMPARE(picker->date(), kTyped);
        QTest::keyClick(picker, Qt::Key_Tab);
        // Tab must move on after a full date instead of staying inside the picker.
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
        // The popup is looked for only now, after the click, and waited for, as it may not exist
        // before its first opening.
        QTRY_VERIFY(picker->calendarPopup() && picker->calendarPopup()->isVisible());
        auto *days = picker->calendar()->findChild<QAbstractItemView *>();
        // The calendar starts on the picker's date, so one step to the right is 2 June, and Return
        // chooses it and closes the popup.
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!picker->calendarPopup()->isVisible());
        QCOMPARE(picker->date(), kToday.addDays(1));
    }

    // A picker left partly typed, the command clicked (its button takes the
    // focus from the picker) or run by Enter: refused with the picker's
    // message, the text kept as typed, nothing stored, deleted or computed.
    // The same command with the date finished runs.
    void partlyTypedDateIsRefused_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("byEnter");
        const QList<DateCommand> commands = dateCommands();
        QList<TestDb::Engine> engines { TestDb::Engine::SQLite };
        // The PostgreSQL rows are added only where a server can be reached; SQLite is tested in
        // any case.
        if (TestDb::postgresAvailable())
            engines << TestDb::Engine::PostgreSQL;
        for (const TestDb::Engine engine : engines) {
            for (int i = 0; i < commands.size(); ++i) {
                for (const bool enter : { false, true }) {
                    // Only commands whose button is the window's default get a row for Enter,
                    // since elsewhere the key would run nothing.
                    if (enter && !commands.at(i).enterRuns)
                        continue;
                    QTest::addRow("%s %s.%s %s", qPrintable(TestDb::engineName(engine)),
                                  commands.at(i).window, commands.at(i).button, enter ? "Enter" : "click")
                        << int(engine) << i << enter;
                }
            }
        }
    }
    void partlyTypedDateIsRefused()
    {
        QFETCH(int, engine);
        QFETCH(int, command);
        QFETCH(bool, byEnter);
        const DateCommand c = dateCommands().at(command);
        // A new home for each row, as the commands store and delete; the seeding comes before the
        // window is shown because some windows load their rows on opening.
        ShellHome &h = home(TestDb::Engine(engine), true);
        seedPeriods(h.db());
        MessagesRecorder::Scope rec;
        QWidget *w = showWindow(QString::fromLatin1(c.window));
        QVERIFY(w);
        c.prepare(w);
        auto *picker = child<DateField>(w, c.field);
        auto *button = child<QAbstractButton>(w, c.button);
        QVERIFY(picker && button);
        // Anything reported while the window was made ready would otherwise be taken for the
        // refusal checked below.
        QVERIFY2(rec->entries.isEmpty(), qPrintable(rec->texts().join(u' ')));
        const QVariant before = c.outcome(h.db(), w);

        const auto run = [&] {
            if (byEnter) {
                // Enter goes to the picker itself, so the unfinished text is still being edited
                // when the command starts.
                QTest::keyClick(picker, Qt::Key_Return);
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        };
        // Giving up the focus first makes the click a real entry into the field, after which
        // typing replaces the whole date.
        picker->clearFocus();
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(8, picker->height() / 2));
        QTest::keyClicks(picker, u"2024-12-"_qs);
        run();
        // The message is the picker's caption followed by a fixed text, so the caption in the
        // table also proves that the right picker complained.
        QCOMPARE(rec->texts(), QStringList { c.caption + u"输入错误！请按yyyy-MM-dd输入日期。"_qs });
        QCOMPARE(rec->entries.size(), 1); // nothing asked either
        QCOMPARE(picker->text(), u"2024-12-"_qs);
        // The focus has to come back even after a click that moved it to the button, so the user
        // can correct the date at once.
        QCOMPARE(QApplication::focusWidget(), picker);
        QCOMPARE(c.outcome(h.db(), w), before);
        QVERIFY(w->isVisible());

        // Emptied so that the text shown on a failure below belongs to the second run alone.
        rec->clear();
        QTest::keyClicks(picker, u"2024-12-31"_qs); // the text is selected
        run();
        // Only a difference is asked for, because the size of the change depends on the command;
        // success messages are allowed here.
        QVERIFY2(c.outcome(h.db(), w) != before, qPrintable(rec->texts().join(u' ')));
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
        // The name appearing shows that the look-up by Enter found the reader before the rest is
        // filled in.
        QCOMPARE(w->Edit2->text(), u"张三"_qs);
        w->Edit5->selectAll();
        QTest::keyClicks(w->Edit5, u"12"_qs);
        // Starts from the field before the picker, so the next Tab checks the tab order as well.
        w->Edit6->setFocus();
        QTest::keyClick(w->Edit6, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->DateTimePicker1);
        QTest::keyClicks(w->DateTimePicker1, u"2024-12-31"_qs);
        // The button is clicked straight from the picker, without a Tab in between, so the command
        // must take a date that was typed but not yet left.
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList { u"操作成功！"_qs });
        // Comparing the whole list also proves that the fine was stored once and not twice.
        QCOMPARE(lostFineDates(h.db(), u"R001"_qs), QVariantList { kTyped });
    }

    // The fines of a typed period; a search while the picker still shows
    // an unfinished date (the search button takes no focus) is refused.
    void typedPeriodFindsItsFines_data() { TestDb::addEngineRows(); }
    void typedPeriodFindsItsFines()
    {
        ShellHome &h = home(TestDb::currentEngine(), true);
        // The reader number is made from month and day, "1230", "1231" and "0101", so the row that
        // is left tells which day was found.
        for (const QDate &day : { kTyped.addDays(-1), kTyped, kTyped.addDays(1) })
            addFine(h.db(), day.toString(u"MMdd"_qs), day);
        MessagesRecorder::Scope rec;
        auto *w = qobject_cast<Tfrmfk *>(showWindow(u"frmfk"_qs));
        QVERIFY(w);
        // On opening the grid shows all three fines, whatever their dates; the period applies only
        // once the search is run.
        QCOMPARE(w->DBGridEh1->loadedRows(), 3);
        for (DateField *picker : { w->DateTimePicker1, w->DateTimePicker2 }) {
            picker->clearFocus();
            QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(8, picker->height() / 2));
            // Both ends are set to the same day, so one row remains only if the period includes
            // its first and last day and nothing beyond.
            QTest::keyClicks(picker, u"2024-12-31"_qs);
        }
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(w->DBGridEh1->loadedRows(), 1);
        QCOMPARE(w->DBGridEh1->value(0, u"读者编号"_qs).toString(), u"1231"_qs);
        QVERIFY(rec->entries.isEmpty());

        // The second picker still has the focus after the search, so the two keys remove the "31"
        // from its text.
        QTest::keyClick(w->DateTimePicker2, Qt::Key_Backspace);
        QTest::keyClick(w->DateTimePicker2, Qt::Key_Backspace); // "2024-12-"
        QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList { u"罚款时间输入错误！请按yyyy-MM-dd输入日期。"_qs });
        QCOMPARE(QApplication::focusWidget(), w->DateTimePicker2);
        // The refused search leaves the earlier result in the grid instead of emptying or
        // reloading it.
        QCOMPARE(w->DBGridEh1->loadedRows(), 1);
    }
};

QTEST_MAIN(TestDatePickers)
#include "tst_datepickers.moc"
