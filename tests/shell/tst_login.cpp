/*
 * Exercises the log-in form with the main window behind it: checking passwords, applying an
 * operator's rights to the menus, switching users and reading the settings. A test prepares a home
 * and its rows and then shows the form, because showing is what reads the operators and
 * parameters; afterwards it looks at the form's public fields, the menus and the recorded
 * messages. The forms live on between the steps of a test, so a later log-in starts from what the
 * former one left behind. Further tests cover an older database before and after its upgrade, a
 * database still opening in the background, and the skin, keys and grid layouts.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include "MessagesRecorder.h"
#include "OlderDatabase.h"
#include "ShellHome.h"
#include "Waits.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Password.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/Skins.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

namespace {
// The menus that an operator without rights finds disabled. N123 and N72 are left out because they
// stay open to everybody.
QStringList allGroups()
{
    return {
        u"N1"_qs, u"N2"_qs, u"N22"_qs, u"N39"_qs, u"N52"_qs, u"N53"_qs, u"N54"_qs, u"N55"_qs, u"N13"_qs
    };
}

bool menuEnabled(const QString &name)
{
    QMenu *m = frmmain()->findChild<QMenu *>(name);
    // A menu that cannot be found counts as disabled, so a wrong name would show up only where an
    // enabled menu is expected.
    return m && m->isEnabled();
}

void logIn(const QString &name, const QString &password)
{
    Tfrmlogin *login = frmlogin();
    // Showing fills the list and clears the password field, so it has to come before both are set.
    // On a form that is already visible show() does nothing, and the list stays as it was.
    login->show();
    auto *combo = login->findChild<QComboBox *>(u"ComboBox1"_qs);
    // For a name that is not listed findText() gives -1, which leaves no operator selected.
    combo->setCurrentIndex(combo->findText(name));
    login->findChild<QLineEdit *>(u"Edit1"_qs)->setText(password);
    login->BitBtn1Click();
}

QString storedPassword(ShellHome &h, const QString &name)
{
    return Db::scalar(h.db(), u"SELECT \"密码\" FROM \"管理员\" WHERE \"用户名\" = ?"_qs, { name })
        .toString();
}
} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void rightsApplyBothWaysAtEveryLogIn()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        // Default rights grant nothing, which is why the groups checked after this log-in are
        // disabled.
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights());
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        OperatorRights noStats = OperatorRights::all();
        noStats.statistics = false;
        h.addOperator(u"丙"_qs, u"c"_qs, noStats);
        int lent = 0, today = 0;
        // Counters registered under the command names make a command that slips past the rights
        // visible as a number. They refer to local variables, so they must not run once this test
        // has returned.
        WindowRegistry::instance().addCommand(u"N23"_qs, [&] { ++lent; });
        WindowRegistry::instance().addCommand(u"N124"_qs, [&] { ++today; });
        MessagesRecorder::Scope rec;

        logIn(u"甲"_qs, u"a"_qs);
        QCOMPARE(rec->texts(), QStringList());
        Tfrmmain *main = frmmain();
        QVERIFY(main->isVisible());
        QVERIFY(!frmlogin()->isVisible());
        main->activateWindow();
        // Qt matches shortcuts in the active window, so without this wait F1 could go unnoticed,
        // and the zero below would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(main));
        for (const QString &g : allGroups())
            QVERIFY2(!menuEnabled(g), qPrintable(g));
        // The groups without a right stay open.
        QVERIFY(menuEnabled(u"N123"_qs) && menuEnabled(u"N72"_qs));
        // F1 and its picture button reach a disabled group: nothing runs.
        QTest::keyClick(main, Qt::Key_F1);
        main->findChild<QToolButton *>(u"SpeedButton28"_qs)->click();
        // The handler is called directly, past the disabled widgets, so the command itself has to
        // test the right.
        main->SpeedButton1Click();
        QCOMPARE(lent, 0);
        // 【今日信息】 is enabled but its commands test 系统查询.
        main->findChild<QAction *>(u"N124"_qs)->trigger();
        QCOMPARE(today, 0);

        // A user switch to an operator with every right enables them all again.
        logIn(u"乙"_qs, u"b"_qs);
        for (const QString &g : allGroups())
            QVERIFY2(menuEnabled(g), qPrintable(g));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F1);
        // Exactly one run: the key works again, and the attempts refused earlier were not kept for
        // later.
        QCOMPARE(lent, 1);
        main->findChild<QAction *>(u"N124"_qs)->trigger();
        QCOMPARE(today, 1);
        QCOMPARE(frmlogin()->OperatorName, u"乙"_qs);

        // 统计分析 alone takes 【排行统计】 with its three submenus.
        logIn(u"丙"_qs, u"c"_qs);
        for (const QString &g : allGroups()) {
            const bool stats = g == u"N52"_qs || g == u"N53"_qs || g == u"N54"_qs || g == u"N55"_qs;
            // Compared in both directions: the four statistics menus must be off and the other
            // five on.
            QCOMPARE(menuEnabled(g), !stats);
        }
    }

    void plainPasswordIsAcceptedOnceAndRehashed()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        // The last argument puts the password into the row as plain text; 小李 below gets the usual
        // hashed one.
        h.addOperator(u"老王"_qs, u"旧密码1"_qs, OperatorRights::all(), true);
        h.addOperator(u"小李"_qs, u"b"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        logIn(u"老王"_qs, u"旧密码1"_qs);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(frmlogin()->OperatorName, u"老王"_qs);
        const QString stored = storedPassword(h, u"老王"_qs);
        QVERIFY(Password::isHash(stored));
        QVERIFY(!stored.contains(u"旧密码1"_qs));
        // The rewritten row keeps its place: the first operator stays first.
        frmlogin()->hide();
        // The form was hidden first so that this is a new showing, which reads the list from the
        // table again.
        frmlogin()->show();
        auto *combo = frmlogin()->findChild<QComboBox *>(u"ComboBox1"_qs);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"老王"_qs);
        QCOMPARE(combo->currentText(), u"老王"_qs);

        // The hashed row takes the same text and refuses another.
        frmlogin()->OperatorName.clear();
        // OperatorName was cleared just before, so the name found afterwards can only come from
        // this log-in.
        logIn(u"老王"_qs, u"旧密码1"_qs);
        QCOMPARE(frmlogin()->OperatorName, u"老王"_qs);
        // The stored text is the same as before: a row that already holds a hash is not hashed
        // anew.
        QCOMPARE(storedPassword(h, u"老王"_qs), stored);
        // The right password without its last character, so a matching beginning is not enough.
        logIn(u"老王"_qs, u"旧密码"_qs);
        QCOMPARE(rec->entries.last().text, u"密码输入错误！"_qs);
        QCOMPARE(rec->entries.last().caption, u"警告"_qs);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
        QVERIFY(frmlogin()->isVisible());
    }

    void wrongPasswordAndNoOperatorChangeNothing()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights());
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        logIn(u"乙"_qs, u"b"_qs);
        QVERIFY(menuEnabled(u"N1"_qs));

        // A wrong password keeps the rights and the operator of before.
        frmmain()->hide();
        // The password is valid, but it belongs to 乙, the other operator.
        logIn(u"甲"_qs, u"b"_qs);
        QCOMPARE(rec->texts(), QStringList { u"密码输入错误！"_qs });
        QCOMPARE(frmlogin()->OperatorName, u"乙"_qs);
        // 甲 has no rights, so N1 would be disabled by now if the rights were applied before the
        // password was checked.
        QVERIFY(menuEnabled(u"N1"_qs));
        auto *edit = frmlogin()->findChild<QLineEdit *>(u"Edit1"_qs);
        // The refused text is selected, so the next key typed replaces it.
        QCOMPARE(edit->selectedText(), u"b"_qs);

        // A name that has no row (deleted meanwhile) is a wrong password too.
        Db::exec(h.db(), u"DELETE FROM \"管理员\" WHERE \"用户名\" = ?"_qs, { u"甲"_qs });
        rec->clear();
        // The form has stayed visible and still offers 甲. The password is now the right one, so
        // the refusal comes from the missing row alone.
        frmlogin()->findChild<QLineEdit *>(u"Edit1"_qs)->setText(u"a"_qs);
        frmlogin()->BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"密码输入错误！"_qs });

        // No operator at all.
        h.removeOperators();
        // Called directly because the form is still visible and show() would not read the
        // operators again.
        frmlogin()->FormShow();
        rec->clear();
        frmlogin()->BitBtn1Click();
        // With nobody in the list there is nothing to compare a password with, so the text asks
        // for a name instead.
        QCOMPARE(rec->texts(), QStringList { u"请选择用户名！"_qs });
        QCOMPARE(rec->entries.last().caption, u"提示"_qs);
    }

    void showingReadsStateAndResetsTheForm()
    {
        // The second argument is the settings text of this home. back.jpg and port 3 are expected
        // back in the form's fields, while the absent card-reader switch leaves OpenCardReader
        // false.
        ShellHome h(TestDb::currentEngine(),
                    u"[picturepath]\r\npathstr=back.jpg\r\n[SetCard]\r\nComPost=3\r\n"_qs);
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights::all());
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        Db::exec(h.db(), u"UPDATE \"系统信息\" SET \"图书馆名称\" = ?"_qs, { u"城东图书馆"_qs });
        Db::exec(
            h.db(),
            u"UPDATE \"参数设置\" SET \"显示超期\" = ?, \"一对一\" = 0, \"种类条件\" = ?, \"有效期\" = 4, "
            "\"还书\" = NULL"_qs,
            { u"否"_qs, u"书籍名称"_qs });
        MessagesRecorder::Scope rec;
        // 乙 is the second in the list, so the reset to index 0 checked at the end is a real
        // change.
        logIn(u"乙"_qs, u"b"_qs);
        Tfrmlogin *login = frmlogin();
        QCOMPARE(login->LibraryName, u"城东图书馆"_qs);
        QCOMPARE(frmmain()->windowTitle(), u"城东图书馆"_qs);
        QCOMPARE(login->BackgroundPicture, u"back.jpg"_qs);
        QCOMPARE(login->ShowOverdueAtStart, u"否"_qs);
        QCOMPARE(login->OneToOne, 0);
        QCOMPARE(login->KindCondition, u"书籍名称"_qs);
        QCOMPARE(login->CardValidYears, 4);
        QCOMPARE(login->ReturnMode, 1); // no value yet: the first mode
        QCOMPARE(login->CardReaderPort, 3);
        QVERIFY(!login->OpenCardReader);
        // No card reader wanted: no attempt, no message.
        QCOMPARE(rec->texts(), QStringList());

        // The next showing reads the parameters again and resets the form.
        Db::exec(h.db(), u"UPDATE \"参数设置\" SET \"还书\" = 0"_qs);
        // The log-in had hidden the form, so this counts as a new showing. ReturnMode was 1 while
        // 还书 was NULL and becomes 0 only if the parameters are read again.
        login->show();
        QCOMPARE(login->ReturnMode, 0);
        auto *combo = login->findChild<QComboBox *>(u"ComboBox1"_qs);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"甲"_qs);
        QCOMPARE(combo->currentIndex(), 0);
        // The password typed for the last log-in must not be left in the field for the next
        // person.
        QVERIFY(login->findChild<QLineEdit *>(u"Edit1"_qs)->text().isEmpty());
    }

    // An older version's database (no [管理员].ID, none of the columns the
    // upgrade adds) lets its operators in, so that they can upgrade it.
    void olderDatabaseLogsInUpgradesAndLogsInAgain()
    {
        // The callback sets up the main database itself, so the form meets the older tables from
        // its first showing. The library name and the parameters are added here because the checks
        // below read them.
        ShellHome h(TestDb::currentEngine(), QString(), [](const QSqlDatabase &db) {
            createOlderMainDatabase(db);
            Db::exec(db, u"INSERT INTO \"系统信息\" (\"图书馆名称\") VALUES (?)"_qs, { u"老馆"_qs });
            Db::exec(db, u"INSERT INTO \"参数设置\" (\"一对一\", \"有效期\") VALUES (1, 3)"_qs);
        });
        MessagesRecorder::Scope rec;
        // One pointer serves the whole test: the form and its combo box outlive the upgrade, and
        // just the items are filled in again.
        auto *combo = frmlogin()->findChild<QComboBox *>(u"ComboBox1"_qs);
        logIn(u"admin"_qs, u"x"_qs);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(frmlogin()->OperatorName, u"admin"_qs);
        QVERIFY(frmmain()->isVisible());
        QCOMPARE(frmmain()->windowTitle(), u"老馆"_qs);
        QCOMPARE(frmlogin()->ReturnMode, 1); // no 还书 before the upgrade
        // In the order the operators were added.
        QCOMPARE(combo->count(), 2);
        // zhang stands before admin, so the list is not sorted by name.
        QCOMPARE(combo->itemText(0), u"zhang"_qs);

        // N177 is the upgrade. It is run by the operator who has just logged in on the old tables,
        // and the ID column looked up afterwards shows that the table really changed.
        QVERIFY(frmmain()->runCommand(u"N177"_qs));
        QCOMPARE(rec->texts(), QStringList { u"升级成功！"_qs });
        QVERIFY(Db::column(h.db(), u"管理员"_qs, u"ID"_qs));

        // A user switch on the upgraded database.
        rec->clear();
        frmmain()->hide();
        logIn(u"zhang"_qs, u"x"_qs);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(frmlogin()->OperatorName, u"zhang"_qs);
        QVERIFY(frmmain()->isVisible());
        // The order must be the same as before the upgrade, although the table has gained its ID
        // column since.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), u"zhang"_qs);
        QCOMPARE(combo->itemText(1), u"admin"_qs);
    }

    // An older database whose 密码 column is too short for a hash
    // (varchar(50) on PostgreSQL; a check of that width on SQLite, where a
    // declared width limits nothing): the plain password logs in without a
    // word, again and again, the log says why it stays plain without the
    // secret, and once the upgrade has widened the column (on SQLite: made
    // the table anew) the next log-in stores the hash.
    void passwordColumnTooShortForTheHash()
    {
        const bool sqlite = TestDb::currentEngine() == TestDb::Engine::SQLite;
        ShellHome h(TestDb::currentEngine(), QString(), [sqlite](const QSqlDatabase &db) {
            createOlderMainDatabase(db);
            Db::exec(db, u"DROP TABLE \"管理员\""_qs);
            // Room for 50 characters: enough for OldSecret9 with its 10, too little for the hash.
            // %1 adds the length check on SQLite and nothing on PostgreSQL; %2 is the engine's
            // type for the six rights.
            Db::exec(db,
                     uR"(CREATE TABLE "管理员" ("用户名" varchar(50), "密码" varchar(50) %1,
                "系统设置" %2, "系统管理" %2, "基本操作" %2, "系统查询" %2, "统计分析" %2, "报表打印" %2))"_qs
                         .arg(sqlite ? u"CHECK (length(\"密码\") <= 50)"_qs : QString(),
                              sqlite ? u"bit"_qs : u"boolean"_qs));
            // All six rights are granted, written as -1 on SQLite and as true on PostgreSQL.
            Db::exec(db,
                     uR"(INSERT INTO "管理员" VALUES ('admin', 'OldSecret9', %1, %1, %1, %1, %1, %1))"_qs.arg(
                         sqlite ? u"-1"_qs : u"true"_qs));
        });
        MessagesRecorder::Scope rec;
        // After the fixed beginning the pattern asks for some reason text. The two lookaheads make
        // the match fail if the password or a hash, known by the word argon2, stands anywhere in
        // the rest of the line.
        const QRegularExpression quietly(
            u"^log-in: a plain password stays unhashed: (?!.*OldSecret9)(?!.*argon2).+"_qs);
        // Two rounds, because the failed rewrite in the first must leave a row that the second can
        // still log in with.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // One call covers one message, so it is repeated in each round. It also demands the
            // message: if no matching warning comes, Qt Test fails the test.
            QTest::ignoreMessage(QtWarningMsg, quietly);
            frmmain()->hide();
            logIn(u"admin"_qs, u"OldSecret9"_qs);
            QCOMPARE(rec->texts(), QStringList());
            QCOMPARE(frmlogin()->OperatorName, u"admin"_qs);
            QVERIFY(frmmain()->isVisible());
            QVERIFY(menuEnabled(u"N2"_qs)); // -1 is a right
            // The row is exactly as it was: neither cut short nor replaced by part of a hash.
            QCOMPARE(storedPassword(h, u"admin"_qs), u"OldSecret9"_qs);
        }

        QVERIFY(frmmain()->runCommand(u"N177"_qs));
        QCOMPARE(rec->texts(), QStringList { u"升级成功！"_qs });
        rec->clear();
        frmmain()->hide();
        // The upgrade itself has no need to touch the password; it is this log-in, with the plain
        // text in hand, that writes the hash into the wider column.
        logIn(u"admin"_qs, u"OldSecret9"_qs);
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(Password::isHash(storedPassword(h, u"admin"_qs)));
        QVERIFY(menuEnabled(u"N2"_qs));
        frmmain()->hide();
        // One more log-in, now checked against the hash, to show that the stored value is whole.
        logIn(u"admin"_qs, u"OldSecret9"_qs);
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(frmmain()->isVisible());
    }

    // The program releases the expired reservations once the form is drawn;
    // a log-in that comes first releases them before any desk can open.
    void logInReleasesExpiredReservationsFirst()
    {
        ShellHome h(TestDb::currentEngine());
        // The log-in opens the server's second catalogue too: without one,
        // its own failure message would show (another test may have made it).
        if (TestDb::currentEngine() == TestDb::Engine::PostgreSQL)
            TestDb::createPgDatabase(u"masternew"_qs);
        h.removeOperators();
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        const Dialect d = Dialect::of(h.db());
        // The book is marked as reserved, and the next statement adds the reservation that goes
        // with it. Its SELECT looks up the ID the database gave the book, and its last day is
        // yesterday, so it has just expired.
        Db::exec(h.db(), u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"在馆状态\") VALUES ('Y1', '已被预定')"_qs);
        Db::exec(h.db(),
                 u"INSERT INTO \"读者预定\" (\"读者编号\", \"书籍索引\", \"终止日期\") "
                 "SELECT 'R1', \"ID\", ? FROM \"书籍资料\" WHERE \"书籍编号\" = 'Y1'"_qs,
                 { d.dateValue(Clock::today().addDays(-1)) });
        // Asks the database at each call, so the same lambda serves for the state before and after
        // the log-in.
        auto state = [&] {
            return Db::scalar(h.db(), u"SELECT \"在馆状态\" FROM \"书籍资料\" WHERE \"书籍编号\" = 'Y1'"_qs)
                .toString();
        };
        MessagesRecorder::Scope rec;
        {
            // Opened as the program opens it, up to the form drawn.
            Tdm started;
            QVERIFY(started.readSettings());
            started.openMainDatabase();
            started.reportOpening();
            // Still reserved: opening the database releases nothing by itself, so the change seen
            // below is the work of the log-in.
            QCOMPARE(state(), u"已被预定"_qs);
            logIn(u"乙"_qs, u"b"_qs);
            QCOMPARE(rec->texts(), QStringList());
            QVERIFY(frmmain()->isVisible());
            QCOMPARE(state(), u"在馆"_qs);
            // Both halves have to happen together: the book is back on the shelf and the
            // reservation row is gone.
            QCOMPARE(Db::scalar(h.db(), u"SELECT count(*) FROM \"读者预定\""_qs).toInt(), 0);
            // The windows are dropped while started still exists, at the end of its block.
            WindowRegistry::instance().reset();
        }
    }

    // The program shows the form while its database is still being opened:
    // the operators come when it answers, what was typed stays, and a log-in
    // that comes first waits for them.
    void formDoesNotWaitForTheDatabase()
    {
        ShellHome h(TestDb::currentEngine());
        if (TestDb::currentEngine() == TestDb::Engine::PostgreSQL)
            TestDb::createPgDatabase(u"masternew"_qs);
        h.removeOperators();
        // Added before 丙, so 乙 is the first in the list and becomes the selected operator once the
        // list arrives.
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        h.addOperator(u"丙"_qs, u"c"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        auto *combo = frmlogin()->findChild<QComboBox *>(u"ComboBox1"_qs);
        auto *password = frmlogin()->findChild<QLineEdit *>(u"Edit1"_qs);
        {
            Tdm started;
            QVERIFY(started.readSettings());
            started.openMainDatabaseInBackground();
            frmlogin()->show();
            // The form is already on screen although the opening has not finished, and its list is
            // still empty.
            QVERIFY(started.mainDatabaseOpening());
            QCOMPARE(combo->count(), 0);
            // Typed before the operators arrive. Filling the list later must not clear this field,
            // although an ordinary showing does.
            password->setText(u"b"_qs);
            // The macro keeps the event loop running while it waits, which lets the opening finish
            // and the form take up the operators.
            QTRY_VERIFY_WITH_TIMEOUT(!started.mainDatabaseOpening(), Waits::kLimitMs);
            QCOMPARE(combo->count(), 2);
            QCOMPARE(combo->currentText(), u"乙"_qs);
            QCOMPARE(password->text(), u"b"_qs);
            frmlogin()->hide();
        }
        {
            Tdm started;
            QVERIFY(started.readSettings());
            started.openMainDatabaseInBackground();
            frmlogin()->show();
            password->setText(u"b"_qs);
            // No event loop is run by the test here, so the handler has to see the opening through
            // by itself; the next line checks that it is over. b is the password of 乙, the first
            // operator and so the selected one.
            frmlogin()->BitBtn1Click();
            QVERIFY(!started.mainDatabaseOpening());
            QCOMPARE(rec->texts(), QStringList());
            QCOMPARE(frmlogin()->OperatorName, u"乙"_qs);
            QVERIFY(frmmain()->isVisible());
            frmmain()->hide();
        }
        // On SQLite the main database is a file in the home folder, so moving it away is enough to
        // make the opening fail.
        if (TestDb::currentEngine() == TestDb::Engine::SQLite) {
            // A database that fails to open says so once it has failed; the
            // form stays, without operators.
            QVERIFY(QFile::rename(h.path(u"excel/excel.cab"_qs), h.path(u"excel/moved.cab"_qs)));
            Tdm started;
            QVERIFY(started.readSettings());
            started.openMainDatabaseInBackground();
            frmlogin()->show();
            // The whole list is compared, so the failure must be told once and with no second
            // message beside it.
            QTRY_COMPARE_WITH_TIMEOUT(rec->texts(), QStringList { u"数据库连接错误！"_qs }, Waits::kLimitMs);
            QCOMPARE(combo->count(), 0);
            QVERIFY(frmlogin()->isVisible());
        }
        WindowRegistry::instance().reset();
    }

    void cardReaderFailureIsReportedAndLogInGoesOn()
    {
        // IsOpenCard=1 asks for the card reader when the form is shown. It cannot be started here,
        // which brings up the message expected below.
        ShellHome h(TestDb::currentEngine(), u"[OpenCard]\r\nIsOpenCard=1\r\n"_qs);
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        frmlogin()->show();
        QCOMPARE(rec->texts(), QStringList { u"读卡机初始化失败！请在系统设置里进行设置！"_qs });
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Error);
        logIn(u"甲"_qs, u"a"_qs);
        QVERIFY(frmmain()->isVisible());
    }

    // Both rows have the same skin in their settings, and tc decides whether it is used: with 1
    // the active skin is 无 and the style sheet is empty, with 2 it is mdd_spring.ssk.
    void brandingAndSkinAtStart_data()
    {
        QTest::addColumn<int>("tc");
        QTest::addColumn<QString>("expectedSkin");
        QTest::newRow("neutral: skin off") << 1 << u"无"_qs;
        QTest::newRow("own branding: skin on") << 2 << u"mdd_spring.ssk"_qs;
    }
    void brandingAndSkinAtStart()
    {
        QFETCH(int, tc);
        QFETCH(QString, expectedSkin);
        QTemporaryDir skins;
        // The skin files live in the home folder; copy one in before start.
        ShellHome h(TestDb::Engine::SQLite,
                    u"[SetUserInfo]\r\ntc=%1\r\n[skin]\r\ns=mdd_spring.ssk\r\n"_qs.arg(tc));
        QDir().mkpath(h.path(u"skin"_qs));
        // The file is taken from the source tree, so the build has to define TSG_SOURCE_DIR.
        QFile::copy(QStringLiteral(TSG_SOURCE_DIR) + u"/resources/home/skin/mdd_spring.ssk"_qs,
                    h.path(u"skin/mdd_spring.ssk"_qs));
        // The skin is applied in here, so the settings and the skin file must be in the home
        // before the call.
        frmlogin()->FormCreate();
        QCOMPARE(Skins::active(), expectedSkin);
        QCOMPARE(qApp->styleSheet().isEmpty(), tc == 1);

        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        logIn(u"甲"_qs, u"a"_qs);
        Tfrmmain *main = frmmain();
        // The same tc also governs two menus and a panel of the main window: hidden with 1, shown
        // with 2.
        const bool shown = tc != 1;
        // A QMenu is a popup and counts as visible only while it is open. Whether its entry
        // appears in the menu bar is told by its menuAction().
        QCOMPARE(main->findChild<QMenu *>(u"N14"_qs)->menuAction()->isVisible(), shown);
        QCOMPARE(main->findChild<QMenu *>(u"N143"_qs)->menuAction()->isVisible(), shown);
        QCOMPARE(main->findChild<QWidget *>(u"Panel4"_qs)->isVisible(), shown);
    }

    void enterLogsInAndEscapeEndsTheProgram()
    {
        ShellHome h(TestDb::Engine::SQLite);
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights::all());
        MessagesRecorder::Scope rec;
        Tfrmlogin *login = frmlogin();
        login->show();
        auto *edit = login->findChild<QLineEdit *>(u"Edit1"_qs);
        // There is one operator and showing selects the first, so the password is all that has to
        // be typed.
        edit->setText(u"a"_qs);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(login->OperatorName, u"甲"_qs);
        QVERIFY(frmmain()->isVisible());

        frmmain()->hide();
        // The form asks for the end of the program through a signal, so the test can count the
        // request and go on running.
        QSignalSpy spy(login, &Tfrmlogin::programEndRequested);
        login->show();
        // Sent to the combo box rather than the password field, to show that Escape does not
        // depend on being typed there.
        QTest::keyClick(login->findChild<QComboBox *>(u"ComboBox1"_qs), Qt::Key_Escape);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(rec->entries.size(), 0);
    }

    void closingCommitsTheGridLayouts()
    {
        ShellHome h(TestDb::Engine::SQLite);
        QDir().mkpath(h.path(u"database"_qs));
        auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(h.path(u"database/"_qs + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is flushed and closed when f leaves the lambda, so the text is on disk
            // before the form is closed.
            f.write(text);
        };
        // Three cases: book has a kept layout and a newer one in bookls, qkfind has just the newer
        // one, and reader just the kept one. Closing puts the newer text under the name without ls
        // and leaves reader as it was.
        write(u"book.txt"_qs, "old");
        write(u"bookls.txt"_qs, "new");
        write(u"qkfindls.txt"_qs, "chosen");
        write(u"reader.txt"_qs, "kept");
        frmlogin()->close();
        auto read = [&](const QString &name) {
            QFile f(h.path(u"database/"_qs + name));
            // A file that cannot be opened gives a text of its own, so a failed comparison tells a
            // missing file from an empty one.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(read(u"book.txt"_qs), QByteArray("new"));
        QCOMPARE(read(u"qkfind.txt"_qs), QByteArray("chosen"));
        QCOMPARE(read(u"reader.txt"_qs), QByteArray("kept"));
        // The newer layout is moved, not copied, so it cannot be committed a second time at a
        // later closing.
        QVERIFY(!QFile::exists(h.path(u"database/bookls.txt"_qs)));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
