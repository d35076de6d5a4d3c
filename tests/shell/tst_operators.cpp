/*
 * Drives the operators' window and the change-password dialog through their button handlers, then
 * reads the 管理员 table to see what was really stored. Each test builds its own ShellHome for the
 * current engine, clears the operators and adds the ones it needs, so no test leans on another's
 * rows. A recorder scope collects the messages, and their texts are compared in the order they
 * came. In the operators' window a row is located first, then edited, then saved or cancelled.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "core/Db.h"
#include "core/Password.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/loginDlg.h"
#include "shell/passwordDlg.h"
#include "shell/setManDlg.h"

namespace {
// The search covers the whole tree of children and gives null for a name not found, and callers
// use the result directly, so the names must match the dialog's.
QLineEdit *field(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Boxes are numbered from 1, so n = 3 looks for DBCheckBox3. The tests below use box 2 for 基本操作
// and box 3 for 系统管理.
QCheckBox *right(QWidget *w, int n)
{
    return w->findChild<QCheckBox *>(u"DBCheckBox%1"_qs.arg(n));
}

// Returns the column as stored, so a test can either verify it as a hash or compare it as text to
// prove that nobody rewrote it.
QString password(ShellHome &h, const QString &name)
{
    return Db::scalar(h.db(), u"SELECT \"密码\" FROM \"管理员\" WHERE \"用户名\" = ?"_qs, { name })
        .toString();
}

QStringList operators(ShellHome &h)
{
    QStringList names;
    // The sort gives the callers a fixed order to compare whole lists against; where the names
    // differ, that order comes from the database.
    QSqlQuery q = Db::exec(h.db(), u"SELECT \"用户名\" FROM \"管理员\" ORDER BY \"用户名\""_qs);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Leaves 基本操作 off, which the count of rows in the editing test relies on.
OperatorRights manager()
{
    OperatorRights r;
    r.systemManagement = true;
    r.systemSettings = true;
    return r;
}
} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt Test runs each test function once for each row, and
    // currentEngine() picks the engine of the current run.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void addingNeedsNameAndPasswordAndStartsWithoutRights()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        h.addOperator(u"管理员"_qs, u"root"_qs, manager());
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmSetMan>(u"frmSetMan"_qs);
        d->show();
        QVERIFY(!field(d, "DBEdit1")->isEnabled());
        d->Button2Click();
        QVERIFY(d->editing());
        QVERIFY(field(d, "DBEdit1")->isEnabled());
        for (int n = 1; n <= 6; ++n)
            QVERIFY(!right(d, n)->isChecked());
        // Three saves are refused in turn: no name, then a name without a password, then a name
        // that is taken. The window stays in editing throughout, so each try only changes the
        // fields.
        d->Button1Click();
        field(d, "DBEdit1")->setText(u"小李"_qs);
        d->Button1Click();
        // The refusal also moves the focus to the field that has to be filled.
        QCOMPARE(d->focusWidget(), field(d, "DBEdit2"));
        field(d, "DBEdit1")->setText(u"管理员"_qs);
        field(d, "DBEdit2")->setText(u"x"_qs);
        d->Button1Click();
        QCOMPARE(rec->texts(),
                 (QStringList { u"请输入用户名！"_qs, u"请输入密码！"_qs, u"该用户名已经存在！"_qs }));
        // None of the refused saves may have left a row behind.
        QCOMPARE(operators(h), QStringList { u"管理员"_qs });

        field(d, "DBEdit1")->setText(u"小李"_qs);
        field(d, "DBEdit2")->setText(u"口令"_qs);
        d->Button1Click();
        QCOMPARE(rec->texts().last(), u"保存成功！"_qs);
        QVERIFY(!d->editing());
        const QString stored = password(h, u"小李"_qs);
        QVERIFY(Password::isHash(stored));
        QVERIFY(Password::verify(stored, u"口令"_qs));
        // No box checked: no right at all.
        QSqlQuery q = Db::exec(h.db(), u"SELECT * FROM \"管理员\" WHERE \"用户名\" = ?"_qs, { u"小李"_qs });
        // The query must stand on a row before its record holds any values.
        QVERIFY(q.next());
        const OperatorRights r = OperatorRights::fromRecord(q.record());
        QVERIFY(!r.systemSettings && !r.systemManagement && !r.basicOperations && !r.systemQuery
                && !r.statistics && !r.reportPrinting);
    }

    void editingWithAnEmptyPasswordKeepsIt()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        h.addOperator(u"管理员"_qs, u"root"_qs, manager());
        h.addOperator(u"小李"_qs, u"口令"_qs, OperatorRights());
        // Kept as stored text: comparing it after the save shows that the empty field left the
        // column alone, which a successful verify alone would not.
        const QString before = password(h, u"小李"_qs);
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmSetMan>(u"frmSetMan"_qs);
        d->show();
        QVERIFY(d->locate(u"小李"_qs));
        d->Button4Click();
        QVERIFY(field(d, "DBEdit2")->text().isEmpty());
        right(d, 2)->setChecked(true); // 基本操作
        d->Button1Click();
        QCOMPARE(password(h, u"小李"_qs), before);
        // The manager was added without 基本操作, so the one row counted must be 小李.
        QCOMPARE(Db::scalar(h.db(), u"SELECT count(*) FROM \"管理员\" WHERE \"基本操作\" = ?"_qs, { true })
                     .toInt(),
                 1);

        // A typed password replaces it; a rename carries the row along.
        QVERIFY(d->locate(u"小李"_qs));
        d->Button4Click();
        field(d, "DBEdit1")->setText(u"李明"_qs);
        field(d, "DBEdit2")->setText(u"新口令"_qs);
        d->Button1Click();
        // Two names, with 小李 gone, show that the rename updated the row and did not insert
        // another. The expected order needs the database to sort 李明 before 管理员.
        QCOMPARE(operators(h), (QStringList { u"李明"_qs, u"管理员"_qs }));
        QVERIFY(Password::verify(password(h, u"李明"_qs), u"新口令"_qs));

        // Cancel drops the changes.
        QVERIFY(d->locate(u"李明"_qs));
        d->Button4Click();
        right(d, 6)->setChecked(true);
        d->Button3Click();
        QVERIFY(!d->editing());
        QVERIFY(!right(d, 6)->isChecked());
        // One message for each of the two saves; cancelling adds none.
        QCOMPARE(rec->texts(), (QStringList { u"保存成功！"_qs, u"保存成功！"_qs }));
    }

    void theLastManagerAndTheLastOperatorStay()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        h.addOperator(u"管理员"_qs, u"root"_qs, manager());
        h.addOperator(u"小李"_qs, u"口令"_qs, OperatorRights());
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmSetMan>(u"frmSetMan"_qs);
        d->show();
        const QString refused = u"必须保留至少一个具有“系统管理”权限的管理员！"_qs;

        // Taking the right from the only manager is refused.
        QVERIFY(d->locate(u"管理员"_qs));
        d->Button4Click();
        right(d, 3)->setChecked(false);
        d->Button1Click();
        QCOMPARE(rec->texts(), QStringList { refused });
        // A refused save leaves the window in editing, so it has to be cancelled before the delete
        // below.
        QVERIFY(d->editing());
        d->Button3Click();
        // So is deleting them.
        rec->clear();
        // The current row is still 管理员. The refusal must be the only message, so the question
        // about deleting is not asked first.
        d->Button5Click();
        QCOMPARE(rec->texts(), QStringList { refused });
        QCOMPARE(operators(h).size(), 2);

        // Deleting another operator asks once and leaves one.
        rec->clear();
        QVERIFY(d->locate(u"小李"_qs));
        // Only the first delete gets a queued answer. The second finds the queue empty and goes
        // through, so the recorder's default lets a delete happen.
        rec->answers.enqueue(Messages::Answer::No);
        d->Button5Click();
        QCOMPARE(operators(h).size(), 2);
        d->Button5Click();
        // Two clicks give two entries, one question each: a delete that succeeds reports nothing
        // more.
        QCOMPARE(rec->entries.size(), 2);
        QCOMPARE(rec->entries.first().text, u"是否确定删除当前管理员？"_qs);
        QCOMPARE(operators(h), QStringList { u"管理员"_qs });
        // The last one: nothing happens, nothing is said.
        rec->clear();
        d->Button5Click();
        QCOMPARE(rec->entries.size(), 0);
        QCOMPARE(operators(h), QStringList { u"管理员"_qs });
    }

    void operatorChangesTheirOwnPassword()
    {
        ShellHome h(TestDb::currentEngine());
        h.removeOperators();
        h.addOperator(u"小李"_qs, u"旧"_qs, OperatorRights());
        h.addOperator(u"小王"_qs, u"王"_qs, OperatorRights());
        const QString other = password(h, u"小王"_qs);
        // The dialog takes the operator whose password it changes from the log-in window, so the
        // name is set before it is shown.
        frmlogin()->OperatorName = u"小李"_qs;
        MessagesRecorder::Scope rec;
        auto *d = WindowRegistry::instance().get<TfrmPassword>(u"frmPassword"_qs);
        d->show();
        // Fills all three fields on every call, so nothing left from an earlier try can affect the
        // next one.
        auto set = [&](const QString &old, const QString &fresh, const QString &again) {
            field(d, "Edit1")->setText(old);
            field(d, "Edit2")->setText(fresh);
            field(d, "Edit3")->setText(again);
            d->BitBtn1Click();
        };
        set(u"错"_qs, u"新"_qs, u"新"_qs);
        set(u"旧"_qs, QString(), QString());
        set(u"旧"_qs, u"新"_qs, u"新新"_qs);
        // After three refusals the old password must still be the valid one.
        QVERIFY(Password::verify(password(h, u"小李"_qs), u"旧"_qs));
        set(u"旧"_qs, u"新"_qs, u"新"_qs);
        // One message per call, in order: wrong old password, empty new one, repeat that differs,
        // success.
        QCOMPARE(rec->texts(),
                 (QStringList { u"原密码输入错误！"_qs, u"请输入新密码！"_qs, u"两次输入的新密码不一致！"_qs,
                                u"密码修改成功！"_qs }));
        QCOMPARE(rec->entries.first().caption, u"警告"_qs);
        QVERIFY(Password::verify(password(h, u"小李"_qs), u"新"_qs));
        QVERIFY(!Password::verify(password(h, u"小李"_qs), u"旧"_qs));
        // The stored text of the other operator shows that the update touched one row only.
        QCOMPARE(password(h, u"小王"_qs), other);
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
