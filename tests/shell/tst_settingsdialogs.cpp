/*
 * These tests check that the shell's settings dialogs load stored values, refuse bad input and
 * write good input to the right place. Each test builds its own ShellHome, fetches a dialog by
 * name, fills its edits by object name and calls the button handlers directly. The outcome is then
 * read from three sides: the messages caught by the recorder, the state of the dialog, and the
 * database or ini file. A recorder has to be in scope before the handler whose messages it should
 * catch.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "ShellHome.h"
#include "core/Db.h"
#include "core/IniFile.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/loginDlg.h"
#include "shell/nameDlg.h"
#include "shell/setNumLengthDlg.h"
#include "shell/sysSetDlg.h"
#include "shell/yyDayDlg.h"

namespace {
// Fetches the dialog through the registry and shows it, because later checks on visibility and
// focus need a shown window. The result is used unchecked, so the name and T must match a
// registered window.
template <class T> T *dialog(const QString &name)
{
    T *d = WindowRegistry::instance().get<T>(name);
    d->show();
    return d;
}

// Builds the object name from the number, so 5 finds "Edit5". findChild gives null for an unknown
// name, and the callers use the result at once.
QLineEdit *edit(QWidget *w, int n)
{
    return w->findChild<QLineEdit *>(u"Edit%1"_qs.arg(n));
}

// Identifiers cannot be bound as parameters, so they are quoted and put into the text. There is no
// WHERE clause: this suits the settings tables, which are read as a single row.
QVariant value(ShellHome &h, const QString &table, const QString &column)
{
    return Db::scalar(h.db(), u"SELECT %1 FROM %2"_qs.arg(Dialect::quote(column), Dialect::quote(table)));
}
} // namespace

class TestSettingsDialogs : public QObject
{
    Q_OBJECT
private slots:
    // These are global data rows: QtTest repeats each test function for each engine row, including
    // the tests that name SQLite themselves.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void parametersLoadAndSave()
    {
        ShellHome h(TestDb::currentEngine());
        // The row is changed before the dialog is opened, so the checks below prove that the
        // values come from the table.
        Db::exec(h.db(), u"UPDATE \"参数设置\" SET \"一对一\" = 0, \"还书\" = 0, \"显示超期\" = ?"_qs,
                 { u"是"_qs });
        MessagesRecorder::Scope rec;
        auto *d = dialog<TfrmsysSet>(u"frmsysSet"_qs);
        QCOMPARE(edit(d, 1)->text(), u"3"_qs);
        QCOMPARE(edit(d, 4)->text(), u"100"_qs);
        QCOMPARE(edit(d, 5)->text(), u"[书籍名称],[标准ISBN],[作者信息],[出版社名]"_qs);
        QCOMPARE(d->findChild<QComboBox *>(u"ComboBox1"_qs)->currentText(), u"是"_qs);
        // A stored 0 selects the second button of each pair; choosing RadioButton1 and
        // RadioButton3 further down stores 1.
        QVERIFY(d->findChild<QRadioButton *>(u"RadioButton2"_qs)->isChecked());
        QVERIFY(d->findChild<QRadioButton *>(u"RadioButton4"_qs)->isChecked());

        // The check boxes rebuild the grouping in their fixed order.
        auto *name = d->findChild<QCheckBox *>(u"CheckBox1"_qs);
        auto *isbn = d->findChild<QCheckBox *>(u"CheckBox4"_qs);
        // ISBN is clicked first and the name second, yet the name comes first in the text. The
        // bracketed list loaded earlier is replaced, not extended.
        isbn->click();
        name->click();
        QCOMPARE(edit(d, 5)->text(), u"书籍名称,标准ISBN"_qs);
        name->click();
        QCOMPARE(edit(d, 5)->text(), u"标准ISBN"_qs);

        edit(d, 1)->setText(u"5"_qs);
        edit(d, 2)->setText(u"0.25"_qs);
        // Only the outer spaces are dropped on saving. Bare and bracketed names may be mixed and
        // are stored as typed.
        edit(d, 5)->setText(u" 书籍名称,[作者信息] "_qs);
        d->findChild<QRadioButton *>(u"RadioButton1"_qs)->setChecked(true);
        d->findChild<QRadioButton *>(u"RadioButton3"_qs)->setChecked(true);
        d->BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"保存成功！"_qs });
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(value(h, u"参数设置"_qs, u"有效期"_qs).toInt(), 5);
        QCOMPARE(value(h, u"参数设置"_qs, u"书籍罚款"_qs).toString(), u"0.25"_qs);
        QCOMPARE(value(h, u"参数设置"_qs, u"种类条件"_qs).toString(), u"书籍名称,[作者信息]"_qs);
        QCOMPARE(value(h, u"参数设置"_qs, u"一对一"_qs).toInt(), 1);
        QCOMPARE(value(h, u"参数设置"_qs, u"还书"_qs).toInt(), 1);
        // The title grouping takes effect at once.
        QCOMPARE(frmlogin()->KindCondition, u"书籍名称,[作者信息]"_qs);
    }

    void parametersRefuseBadInput_data()
    {
        QTest::addColumn<int>("field"); // Edit n, 0 for the combo box
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A single space counts as no input.
        QTest::newRow("no book fine") << 2 << u" "_qs << u"请输入书籍超期罚款金额！"_qs << u"Edit2"_qs;
        QTest::newRow("no periodical fine")
            << 3 << QString() << u"请输入期刊超期罚款金额！"_qs << u"Edit3"_qs;
        QTest::newRow("no page size") << 4 << QString() << u"请输入每页显示记录数！"_qs << u"Edit4"_qs;
        QTest::newRow("no overdue choice")
            << 0 << QString() << u"请选择软件启动时是否显示到期超期记录！"_qs << u"ComboBox1"_qs;
        // The grouping rows leave the focus column empty, which skips the focus check.
        QTest::newRow("no grouping") << 5 << QString() << u"请选择书籍种类条件！"_qs << QString();
        QTest::newRow("unknown column")
            << 5 << u"[书籍名称],[馆藏册数]"_qs << u"书籍种类输入错误！"_qs << QString();
        // Split at the commas this gives three items, the middle one empty, and one bad item
        // refuses the whole text.
        QTest::newRow("empty item") << 5 << u"书籍名称,,作者信息"_qs << u"书籍种类输入错误！"_qs << QString();
        QTest::newRow("SQL in the grouping")
            << 5 << u"书籍名称) t; DROP TABLE \"书籍资料\"; --"_qs << u"书籍种类输入错误！"_qs << QString();
        QTest::newRow("years not a number") << 1 << u"三"_qs << u"“三”不是有效的整数！"_qs << u"Edit1"_qs;
        // A comma is not accepted as the decimal sign.
        QTest::newRow("fine not a number") << 2 << u"1,5"_qs << u"“1,5”不是有效的数值！"_qs << u"Edit2"_qs;
        QTest::newRow("negative book fine")
            << 2 << u"-5"_qs << u"书籍超期罚款金额不能小于0！"_qs << u"Edit2"_qs;
        QTest::newRow("negative periodical fine")
            << 3 << u"-0.5"_qs << u"期刊超期罚款金额不能小于0！"_qs << u"Edit3"_qs;
        QTest::newRow("page size 0") << 4 << u"0"_qs << u"每页显示记录数必须大于0！"_qs << u"Edit4"_qs;
        QTest::newRow("page size -10") << 4 << u"-10"_qs << u"每页显示记录数必须大于0！"_qs << u"Edit4"_qs;
    }
    void parametersRefuseBadInput()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        auto *d = dialog<TfrmsysSet>(u"frmsysSet"_qs);
        // Index -1 leaves the combo box with no choice, which no text could express.
        if (field == 0)
            d->findChild<QComboBox *>(u"ComboBox1"_qs)->setCurrentIndex(-1);
        else
            edit(d, field)->setText(text);
        d->BitBtn1Click();
        // Comparing the whole list also proves that one refusal gives exactly one message.
        QCOMPARE(rec->texts(), QStringList { message });
        if (!focus.isEmpty())
            QCOMPARE(d->focusWidget()->objectName(), focus);
        QVERIFY(d->isVisible());
        // 3 and the four bracketed names are the values present before the click, so a refused
        // save has changed neither.
        QCOMPARE(value(h, u"参数设置"_qs, u"有效期"_qs).toInt(), 3);
        QCOMPARE(value(h, u"参数设置"_qs, u"种类条件"_qs).toString(),
                 u"[书籍名称],[标准ISBN],[作者信息],[出版社名]"_qs);
        QVERIFY(Db::tableExists(h.db(), u"书籍资料"_qs));
    }

    void cardSwitchIsWrittenAtOnce()
    {
        ShellHome h(TestDb::Engine::SQLite);
        auto *d = dialog<TfrmsysSet>(u"frmsysSet"_qs);
        auto *card = d->findChild<QCheckBox *>(u"CheckBox5"_qs);
        QVERIFY(!card->isChecked());
        card->click();
        // The test leaves through BitBtn2Click, not the BitBtn1Click that saves the parameters
        // elsewhere, so the value read below cannot come from that save.
        d->BitBtn2Click();
        IniFile ini;
        ini.open(h.path(u"set_ini/init_ini.ini"_qs));
        // The default is false, so a missing key fails here just like a stored false.
        QVERIFY(ini.readBool(u"OpenCard"_qs, u"IsOpenCard"_qs, false));
    }

    // A full disk: the switch is not kept, the dialog says so with the
    // file's name and shows what the file still holds.
    void cardSwitchThatCannotBeWrittenIsTold()
    {
        ShellHome h(TestDb::Engine::SQLite);
        const QString file = h.path(u"set_ini/init_ini.ini"_qs);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        auto *d = dialog<TfrmsysSet>(u"frmsysSet"_qs);
        auto *card = d->findChild<QCheckBox *>(u"CheckBox5"_qs);
        MessagesRecorder::Scope rec;
        {
            // The limit is half the file's present size, and the block ends it before the file is
            // read back.
            FullDisk disk(before.size() / 2);
            card->click();
        }
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().constFirst().contains(file), qPrintable(rec->texts().constFirst()));
        QVERIFY(!card->isChecked());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so a truncated or partly written file fails too.
        QCOMPARE(f.readAll(), before);
    }

    // The width must leave at least one place for the number after prefix and suffix. With A and
    // Z, width 3 leaves 3 - 1 - 1 = 1 and is saved, while width 2 leaves 0 and is refused. AB and
    // CD use up all of width 4 in the same way.
    void numberWidthsMustHoldPrefixAndSuffix_data()
    {
        QTest::addColumn<int>("group"); // 0 books, 1 periodicals, 2 readers
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("books 6 A Z") << 0 << u"6"_qs << u"A"_qs << u"Z"_qs << QString();
        QTest::newRow("books 3 A Z: exactly enough") << 0 << u"3"_qs << u"A"_qs << u"Z"_qs << QString();
        QTest::newRow("books 2 A Z") << 0 << u"2"_qs << u"A"_qs << u"Z"_qs << u"书籍编号宽度太小！"_qs;
        QTest::newRow("books width 1, no prefix") << 0 << u"1"_qs << QString() << QString() << QString();
        QTest::newRow("books no width") << 0 << QString() << u"A"_qs << QString() << u"输入书籍编号宽度！"_qs;
        QTest::newRow("periodicals 4 AB CD")
            << 1 << u"4"_qs << u"AB"_qs << u"CD"_qs << u"期刊编号宽度太小！"_qs;
        QTest::newRow("readers 2 RD") << 2 << u"2"_qs << u"RD"_qs << QString() << u"读者编号宽度太小！"_qs;
    }
    void numberWidthsMustHoldPrefixAndSuffix()
    {
        QFETCH(int, group);
        QFETCH(QString, width);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, message);
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        auto *d = dialog<TfrmSetNumLength>(u"frmSetNumLength"_qs);
        // Each group owns four consecutive edits: width, prefix, suffix and current value. Groups
        // 0, 1 and 2 therefore start at Edit1, Edit5 and Edit9.
        const int w = group * 4 + 1;
        edit(d, w)->setText(width);
        edit(d, w + 1)->setText(prefix);
        edit(d, w + 2)->setText(suffix);
        edit(d, w + 3)->setText(u"17"_qs);
        d->BitBtn1Click();
        // The book columns carry no prefix in their names, while those for periodicals and readers
        // do.
        const QString p = group == 0 ? QString() : group == 1 ? u"期刊"_qs : u"读者"_qs;
        const QString valueColumn = group == 0 ? u"编号值"_qs : p + u"编号值"_qs;
        if (message.isEmpty()) {
            QCOMPARE(rec->texts(), QStringList { u"保存成功！"_qs });
            // The success message is expected with the warning icon as well.
            QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
            QCOMPARE(value(h, u"系统信息"_qs, p + u"编号宽度"_qs).toInt(), width.toInt());
            QCOMPARE(value(h, u"系统信息"_qs, p + u"前置字符"_qs).toString(), prefix);
            QCOMPARE(value(h, u"系统信息"_qs, valueColumn).toInt(), 17);
        } else {
            QCOMPARE(rec->texts(), QStringList { message });
            QCOMPARE(rec->entries.last().caption, u"提示"_qs);
            // The focus goes to the width, even though a shorter prefix or suffix would also help.
            QCOMPARE(d->focusWidget(), edit(d, w));
            QCOMPARE(value(h, u"系统信息"_qs, valueColumn).toInt(), 1); // nothing written
        }
    }

    void numberEditsFilterKeys()
    {
        ShellHome h(TestDb::Engine::SQLite);
        auto *d = dialog<TfrmSetNumLength>(u"frmSetNumLength"_qs);
        QLineEdit *width = edit(d, 1);
        QLineEdit *prefix = edit(d, 2);
        width->clear();
        prefix->clear();
        // Real key events are needed here, since setText does not pass through key handling. The
        // width keeps digits only, and the prefix drops the digit.
        QTest::keyClicks(width, u"1a2"_qs);
        QTest::keyClicks(prefix, u"B3c"_qs);
        QCOMPARE(width->text(), u"12"_qs);
        QCOMPARE(prefix->text(), u"Bc"_qs);
        MessagesRecorder::Scope rec;
        d->BitBtn3Click();
        QCOMPARE(rec->entries.last().caption, u"举例"_qs);
        // The example is a fixed one: it ends in A0001Z although the edits now hold 12 and Bc.
        QVERIFY(rec->entries.last().text.endsWith(u"则书籍编号为【A0001Z】"_qs));
    }

    void libraryNameAndReservationDays()
    {
        ShellHome h(TestDb::currentEngine());
        MessagesRecorder::Scope rec;
        auto *name = dialog<TfrmName>(u"frmName"_qs);
        QCOMPARE(edit(name, 1)->text(), u"图书馆"_qs);
        // A name made only of spaces is refused like an empty one.
        edit(name, 1)->setText(u"   "_qs);
        name->BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入图书馆名称！"_qs });
        edit(name, 1)->setText(u"城西图书馆"_qs);
        name->BitBtn1Click();
        QCOMPARE(rec->texts().last(), u"保存成功！"_qs);
        QCOMPARE(value(h, u"系统信息"_qs, u"图书馆名称"_qs).toString(), u"城西图书馆"_qs);

        // Clearing drops the messages about the name, so the list compared at the end holds only
        // those about the days.
        rec->clear();
        auto *days = dialog<TfrmyyDay>(u"frmyyDay"_qs);
        QCOMPARE(edit(days, 1)->text(), u"7"_qs);
        edit(days, 1)->setText(QString());
        days->BitBtn1Click();
        edit(days, 1)->setText(u"十"_qs);
        days->BitBtn1Click();
        // The stored 7 is read again after each refusal, so a value written despite the message
        // would be noticed.
        for (const QString &text : { u"0"_qs, u"-3"_qs }) {
            edit(days, 1)->setText(text);
            days->BitBtn1Click();
            QCOMPARE(value(h, u"系统信息"_qs, u"预约天数"_qs).toInt(), 7);
        }
        edit(days, 1)->setText(u"10"_qs);
        days->BitBtn1Click();
        // One message for each click, in order: empty, 十, 0, -3 and 10.
        QCOMPARE(rec->texts(),
                 (QStringList { u"请输入预约天数！"_qs, u"“十”不是有效的整数！"_qs, u"预约天数必须大于0！"_qs,
                                u"预约天数必须大于0！"_qs, u"保存成功！"_qs }));
        QCOMPARE(value(h, u"系统信息"_qs, u"预约天数"_qs).toInt(), 10);
    }
};

QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
