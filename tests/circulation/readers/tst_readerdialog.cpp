/*
 * Exercises the reader dialog and its neighbours: filling from an ID card, numbering, expiry,
 * dates typed by hand, photos, card writing, editing and the type picker. Tests fill the fields,
 * call the click handlers or send real mouse and key events, and then compare the recorded
 * messages with what is stored in the database. Setup fixes today at 2023-03-01 and the card
 * validity at three years, which the expected dates depend on. Device tests set the simulator's
 * library path first and bind afterwards; teardown clears both paths and binds again, so that no
 * test inherits a simulated device.
 */
#include <QtTest>

#include "DeviceSim.h"
#include "FieldDriving.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReaderFixture.h"
#include "TestDb.h"
#include "catalogue/numbering/BookNumbering.h"
#include "circulation/cards/CardDevices.h"
#include "circulation/readers/Readers.h"
#include "circulation/readers/addrdtypeDlg.h"
#include "circulation/readers/addreaderDlg.h"
#include "circulation/readers/readerDlg.h"
#include "circulation/readers/readertypeDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/InstallSettings.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "shell/loginDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using circulation::Reader;
using circulation::Readers;

namespace {

// Sets the pattern that new reader numbers are built from, with an empty suffix. Width counts the
// whole number, prefix included: width 6, prefix R and value 12 give R00012.
void setNumbering(const QSqlDatabase &db, int width, const QString &prefix, int value)
{
    Db::exec(db,
             u"UPDATE \"系统信息\" SET \"读者编号宽度\" = ?, \"读者前置字符\" = ?, \"读者后置字符\" = ?, "
             "\"读者编号值\" = ?"_qs,
             { width, prefix, QString(), value });
}

int numberValue(const QSqlDatabase &db)
{
    return Db::scalar(db, u"SELECT \"读者编号值\" FROM \"系统信息\""_qs).toInt();
}

// Creates a small real image and returns its path. The extension is the format in lower case, so
// "BMP" gives zp.bmp, the name the ID card test expects to see.
QString writePicture(const QString &dir, const char *format)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir + u"/zp."_qs + QString::fromLatin1(format).toLower();
    image.save(path, format);
    return path;
}

// Setting the text from code does not emit activated, which Qt reserves for a choice by the user,
// so the signal is sent by hand to make the dialog react as it would to a pick.
void chooseCombo(QComboBox *combo, const QString &text)
{
    combo->setCurrentText(text);
    emit combo->activated(combo->currentIndex());
}

} // namespace

class TestReaderDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;
    Tfrmlogin *login = nullptr;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(QDate(2023, 3, 1), QTime(10, 0)));
        WindowRegistry &r = WindowRegistry::instance();
        r.reset();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        login = qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs));
        // With the clock at 2023-03-01, three years give an expiry of 2026-02-28, the day before
        // the third anniversary.
        login->CardValidYears = 3;
        // Copied to a local so that the factory captures the handle itself and not this test
        // object.
        const QSqlDatabase given = db;
        r.addWindow(u"frmreadertype"_qs, [given] { return new Tfrmreadertype(given); });
    }
    void cleanup()
    {
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        // Clearing the paths is not enough by itself; the bind that follows applies them, so the
        // next test starts without the simulators.
        InstallSettings::instance().setIdCardLibrary(QString());
        InstallSettings::instance().setCardLibrary(QString());
        circulation::CardDevices::bind();
        Clock::reset();
        db = QSqlDatabase();
        t.reset();
    }

    void idCardFillsTheFieldsAndTheReaderIsFoundByItsNumber()
    {
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        const QString photo = writePicture(sim.dir(), "BMP");
        sim.setIdCard(u"张三"_qs, u"男"_qs, u"19800101"_qs, u"北京市东城区正义路1号"_qs,
                      u"110101198001011234"_qs, photo);
        InstallSettings::instance().setIdCardLibrary(DeviceSim::library(u"tsg_idcard_sim"_qs));
        circulation::CardDevices::bind();

        TfrmAddreader d(db);
        d.startAdd();
        d.FormShow();
        d.SpeedButton4Click();
        // On failure the recorded message is printed, which tells which device step went wrong.
        QVERIFY2(rec->entries.isEmpty(), qPrintable(rec->lastText()));
        QCOMPARE(d.DBEdit2->text(), u"张三"_qs);
        // The card carries no such field; the dialog derives it from the name, taking the initials
        // of Zhang San.
        QCOMPARE(d.DBEdit14->text(), u"ZS"_qs);
        QCOMPARE(d.DBComboBox4->currentText(), u"男"_qs);
        QCOMPARE(d.DBDateTimeEditEh1->date(), QDate(1980, 1, 1));
        QCOMPARE(d.DBEdit12->text(), u"北京市东城区正义路1号"_qs);
        QCOMPARE(d.DBEdit3->text(), u"110101198001011234"_qs);
        // Shows the file name alone, without the simulator's directory.
        QCOMPARE(d.DBEdit18->text(), u"zp.bmp"_qs);
        QVERIFY(!d.Image1->pixmap().isNull());
        // The port must be closed after a successful read as well, so closing has to be the last
        // call the simulator saw.
        QCOMPARE(sim.calls(u"idcard"_qs).last(), u"Syn_ClosePort 1001"_qs);

        // The card gives neither a reader number nor a type, and saving refuses to go on without
        // them.
        d.DBEdit1->setText(u"R001"_qs);
        d.DBEdit4->setText(u"普通读者"_qs);
        rec->answers.enqueue(Messages::Answer::No);
        d.BitBtn1Click();
        QCOMPARE(rec->entries.last().text, u"读者保存成功！是否继续添加新读者"_qs);
        const auto stored = Readers::find(db, u"R001"_qs);
        QVERIFY(stored);
        QCOMPARE(stored->idNumber, u"110101198001011234"_qs);
        QCOMPARE(stored->birthDate, QDate(1980, 1, 1));
        // Never entered by the test: the issue date is the clock's today, and the state and
        // no-expiry choice below it are the presets of startAdd.
        QCOMPARE(stored->issueDate, QDate(2023, 3, 1));
        QCOMPARE(stored->state, u"正常"_qs);
        QCOMPARE(stored->unlimited, u"是"_qs);
        // The photo is kept as JPEG, whatever the card's file was.
        QVERIFY(stored->image.startsWith("\xFF\xD8"));

        // The list's search by ID number finds the reader.
        Tfrmreader list(db);
        list.FormShow();
        list.RadioButton4->setChecked(true);
        list.CheckBox1->setChecked(false);
        list.Edit1->setText(u"110101198001011234"_qs);
        list.SpeedButton3Click();
        QCOMPARE(list.DBGridEh1->loadedRows(), 1);
        QCOMPARE(list.currentNumber(), u"R001"_qs);
    }

    // Each row makes one library entry return a given code. A meaning belongs to an entry and a
    // code together: 0 from Syn_FindReader means no reader, while 1 from Syn_OpenPort is a
    // failure. An empty message means the dialog must stay silent.
    void idCardFailuresLeaveTheFields_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reader") << u"Syn_FindReader"_qs << 0 << u"没有找到身份证读卡器！"_qs;
        QTest::newRow("port") << u"Syn_OpenPort"_qs << 1 << u"打开身份证读卡器端口失败！"_qs;
        QTest::newRow("card") << u"Syn_ReadMsg"_qs << 2 << u"读取身份证信息错误！请放好身份证！"_qs;
        QTest::newRow("low port, silent") << u"Syn_FindReader"_qs << 3 << QString();
    }
    void idCardFailuresLeaveTheFields()
    {
        QFETCH(QString, entry);
        QFETCH(int, code);
        QFETCH(QString, message);
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        // The simulated card is complete enough to be read, so the forced code is what stops the
        // read.
        sim.setIdCard(u"张三"_qs, u"男"_qs, u"19800101"_qs, QString(), u"1"_qs, QString());
        sim.setResult(u"idcard"_qs, entry, code);
        InstallSettings::instance().setIdCardLibrary(DeviceSim::library(u"tsg_idcard_sim"_qs));
        circulation::CardDevices::bind();
        TfrmAddreader d(db);
        d.startAdd();
        d.DBEdit2->setText(u"原来"_qs);
        d.SpeedButton4Click();
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList() : QStringList { message });
        // The name typed beforehand must survive, although the card holds another one; a failed
        // read may not overwrite fields.
        QCOMPARE(d.DBEdit2->text(), u"原来"_qs);
    }

    void expiryFollowsTheNoExpiryChoice()
    {
        TfrmAddreader d(db);
        d.startAdd();
        QVERIFY(!d.DBDateTimeEditEh3->isEnabled());
        // Choosing 否 enables the expiry and fills it from today and the validity period:
        // 2023-03-01 plus three years, less a day, is 2026-02-28.
        chooseCombo(d.DBComboBox1, u"否"_qs);
        QVERIFY(d.DBDateTimeEditEh3->isEnabled());
        QCOMPARE(d.DBDateTimeEditEh3->date(), QDate(2026, 2, 28));
        // The clock moves so that a recalculation would show. Going back to 是 just disables the
        // field, and the date worked out in March stays in the box and in the reader's data.
        Clock::setNow(QDateTime(QDate(2023, 6, 1), QTime(10, 0)));
        chooseCombo(d.DBComboBox1, u"是"_qs);
        QVERIFY(!d.DBDateTimeEditEh3->isEnabled());
        QCOMPARE(d.DBDateTimeEditEh3->date(), QDate(2026, 2, 28));
        QCOMPARE(d.reader().expiryDate, QDate(2026, 2, 28));
    }

    // Every box of the reader and reader-type dialogs opens at a click on
    // its arrow (the reader dialog used to crash there); 无截止日期 picked
    // by the mouse sets the expiry.
    void everyBoxOpensByTheMouse()
    {
        MessagesRecorder::Scope rec;
        Db::exec(db, u"INSERT INTO \"单位部门\" (\"单位部门\") VALUES (?)"_qs, { u"办公室"_qs });
        TfrmAddreader d(db);
        d.startAdd();
        d.show();
        // Focus is checked below, and a widget has keyboard focus only while its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const QList<QComboBox *> boxes = FieldDriving::openableBoxes(&d);
        // The count guards the loop: a box that the helper failed to list would otherwise go
        // untested without notice.
        QCOMPARE(boxes.size(), 4);
        for (QComboBox *box : boxes) {
            const QByteArray name = box->objectName().toLatin1();
            QVERIFY2(FieldDriving::clickArrow(box), name);
            QVERIFY2(FieldDriving::escapeList(box), name);
            QVERIFY2(box->hasFocus(), name);
            // The comparison works both ways: the two named boxes must be aqua while focused, and
            // the other two must not be.
            QCOMPARE(FieldDriving::looksAqua(FieldDriving::shownBackground(box)),
                     box == d.DBComboBox1 || box == d.DBComboBox2);
        }
        // Here the pick goes through the open list with the mouse, unlike chooseCombo, which sends
        // the signal itself.
        QVERIFY(FieldDriving::clickArrow(d.DBComboBox1));
        QVERIFY(FieldDriving::clickItem(d.DBComboBox1, u"否"_qs));
        QVERIFY(d.DBDateTimeEditEh3->isEnabled());
        QCOMPARE(d.DBDateTimeEditEh3->date(), QDate(2026, 2, 28));
        QVERIFY(rec->entries.isEmpty());
        d.reject();

        TfrmAddRdType type(db);
        type.startAdd();
        type.show();
        QVERIFY(QTest::qWaitForWindowActive(&type));
        const QList<QComboBox *> typeBoxes = FieldDriving::openableBoxes(&type);
        // Makes sure the loop below has something to test, without fixing the number of boxes.
        QVERIFY(!typeBoxes.isEmpty());
        for (QComboBox *box : typeBoxes) {
            QVERIFY2(FieldDriving::clickArrow(box), box->objectName().toLatin1());
            QVERIFY2(FieldDriving::escapeList(box), box->objectName().toLatin1());
        }
        type.reject();
    }

    // The fields the form names are aqua, as drawn, while they have the
    // focus and the window colour once left; the others never are.
    void aquaWhileFocused()
    {
        MessagesRecorder::Scope rec;
        TfrmAddreader d(db);
        d.startAdd();
        // A new reader starts with no expiry, which leaves this field disabled, and a disabled
        // widget cannot take the focus.
        d.DBDateTimeEditEh3->setEnabled(true);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const QList<QWidget *> aqua
            = { d.DBEdit6,  d.DBDateTimeEditEh1, d.DBDateTimeEditEh2, d.DBComboBox1, d.DBDateTimeEditEh3,
                d.DBEdit10, d.DBEdit11,          d.DBEdit12,          d.DBComboBox2 };
        const QList<QWidget *> plain
            = { d.DBEdit1, d.DBEdit2, d.DBEdit3, d.DBEdit4, d.DBComboBox3, d.DBComboBox4, d.DBMemo1 };
        for (QWidget *field : aqua + plain) {
            const QByteArray name = field->objectName().toLatin1();
            field->setFocus();
            QVERIFY2(field->hasFocus(), name);
            // Membership of the aqua list decides the expected result, so one loop covers both
            // groups.
            QVERIFY2(FieldDriving::looksAqua(FieldDriving::shownBackground(field)) == aqua.contains(field),
                     name);
            // Moving the focus to the button makes the field lose it, so the next check sees the
            // field's resting colour.
            d.BitBtn1->setFocus();
            QVERIFY2(!FieldDriving::looksAqua(FieldDriving::shownBackground(field)), name);
        }
        // This field has a background of its own, and the focus has already moved to the button,
        // so the colour seen is the resting one.
        QCOMPARE(FieldDriving::shownBackground(d.DBEdit1), QColor(0xFB, 0xFB, 0xC6));
        d.reject();
    }

    // Dates typed key by key into the empty 出生日期 and 截止日期 are what is
    // stored; empty ones store no date; a partly typed one is refused and
    // nothing is stored.
    void datesTypedIntoEmptyFields_data()
    {
        // The birth and expiry texts are typed as given. An empty refusal means that the save must
        // succeed; otherwise it is the exact message expected.
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("both typed") << u"1990-01-02"_qs << u"2024-12-31"_qs << QString();
        QTest::newRow("no birth date") << QString() << u"2024-12-31"_qs << QString();
        QTest::newRow("no expiry") << u"1990-01-02"_qs << QString() << QString();
        QTest::newRow("birth partly typed")
            << u"1990-01"_qs << u"2024-12-31"_qs << u"出生日期输入错误！请按yyyy-MM-dd输入日期。"_qs;
        QTest::newRow("expiry partly typed")
            << u"1990-01-02"_qs << u"202412"_qs << u"截止日期输入错误！请按yyyy-MM-dd输入日期。"_qs;
    }
    void datesTypedIntoEmptyFields()
    {
        QFETCH(QString, birth);
        QFETCH(QString, expiry);
        QFETCH(QString, refusal);
        MessagesRecorder::Scope rec;
        TfrmAddreader d(db);
        d.startAdd();
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.DBEdit1->setText(u"R001"_qs);
        d.DBEdit2->setText(u"张三"_qs);
        d.DBEdit4->setText(u"普通读者"_qs);
        // The expiry accepts input only once 否 is chosen, and that choice also fills in a date,
        // which is why the field is retyped below instead of just typed into.
        chooseCombo(d.DBComboBox1, u"否"_qs);
        QVERIFY(d.DBDateTimeEditEh1->text().isEmpty());
        // Clicks near the left edge, as a user would to start typing. The next line confirms that
        // the click gave the field the focus before keys are sent.
        QTest::mouseClick(d.DBDateTimeEditEh1, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QCOMPARE(QApplication::focusWidget(), d.DBDateTimeEditEh1);
        QTest::keyClicks(d.DBDateTimeEditEh1, birth);
        FieldDriving::retype(d.DBDateTimeEditEh3, expiry);
        // Needed by the rows that save; in the refused rows the question is never asked.
        rec->answers.enqueue(Messages::Answer::No);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        const auto stored = Readers::find(db, u"R001"_qs);
        if (!refusal.isEmpty()) {
            QCOMPARE(rec->texts(), QStringList { refusal });
            QVERIFY(!stored);
            QVERIFY(d.isVisible());
            // Both refused rows share this check, so either date field is accepted as the one that
            // has the focus.
            QVERIFY(QApplication::focusWidget() == d.DBDateTimeEditEh1
                    || QApplication::focusWidget() == d.DBDateTimeEditEh3);
            return;
        }
        // The closing question is absent from texts() but is returned by lastText(), so the two
        // lines together say that it was asked and that nothing else was reported.
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u' ')));
        QCOMPARE(rec->lastText(), u"读者保存成功！是否继续添加新读者"_qs);
        QVERIFY(stored);
        // For an empty text fromString returns a null date, so the same comparison also proves
        // that no date was stored.
        QCOMPARE(stored->birthDate, QDate::fromString(birth, Qt::ISODate));
        QCOMPARE(stored->expiryDate, QDate::fromString(expiry, Qt::ISODate));
        QCOMPARE(stored->issueDate, QDate(2023, 3, 1));
        QCOMPARE(stored->unlimited, u"否"_qs);
    }

    void numberingAndSaving()
    {
        MessagesRecorder::Scope rec;
        setNumbering(db, 6, u"R"_qs, 12);
        TfrmAddreader d(db);
        d.startAdd();
        QCOMPARE(d.windowTitle(), u"添加新读者"_qs);
        QCOMPARE(d.getNumLength(), 6);
        // The button proposes a number without using it up: R plus five digits makes the width of
        // 6, and the stored value is still 12 until a save.
        d.SpeedButton5Click();
        QCOMPARE(d.DBEdit1->text(), u"R00012"_qs);
        QCOMPARE(numberValue(db), 12);

        // Refusals, in order, save nothing.
        d.DBEdit1->clear();
        d.BitBtn1Click();
        // One missing field is supplied before each new attempt, so the messages must come in the
        // order number, name, type.
        d.DBEdit1->setText(u"X1"_qs);
        d.BitBtn1Click();
        d.DBEdit2->setText(u"李四"_qs);
        d.BitBtn1Click();
        QCOMPARE(rec->texts(),
                 (QStringList { u"请输入读者编号！"_qs, u"请输入读者名称！"_qs, u"请选择读者类型！"_qs }));
        QVERIFY(!Readers::exists(db, u"X1"_qs));
        rec->clear();

        // A number typed by hand advances the value too; "continue" gives a
        // fresh reader with the presets and no number.
        d.DBEdit4->setText(u"普通读者"_qs);
        d.DBEdit6->setText(u"50"_qs);
        // Yes keeps the dialog open for another reader, and the checks after the save look at that
        // fresh form.
        rec->answers.enqueue(Messages::Answer::Yes);
        d.BitBtn1Click();
        QVERIFY(Readers::exists(db, u"X1"_qs));
        QCOMPARE(Readers::find(db, u"X1"_qs)->deposit, Money::yuan(50));
        // Saving moved the value from 12 to 13, even though X1 does not follow the numbering
        // pattern.
        QCOMPARE(numberValue(db), 13);
        QVERIFY(d.DBEdit1->text().isEmpty());
        QVERIFY(d.DBEdit2->text().isEmpty());
        QCOMPARE(d.DBComboBox2->currentText(), u"正常"_qs);
        QCOMPARE(d.DBDateTimeEditEh2->date(), QDate(2023, 3, 1));

        // A number another reader has (in another case): told as such, nothing advanced.
        rec->clear();
        // Differs from the stored X1 in case alone, so the check for duplicates has to ignore
        // case.
        d.DBEdit1->setText(u"x1"_qs);
        d.DBEdit2->setText(u"王五"_qs);
        d.DBEdit4->setText(u"普通读者"_qs);
        d.BitBtn1Click();
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.at(0).text, u"读者编号已经存在！请重新输入！"_qs);
        QCOMPARE(rec->entries.at(0).caption, u"警告"_qs);
        QCOMPARE(rec->entries.at(0).icon, Messages::Icon::Error);
        QCOMPARE(numberValue(db), 13);

        // Another failure shows its own text.
        rec->clear();
        d.DBEdit1->setText(u"X2"_qs);
        // A Chinese numeral is not accepted as an amount. The number X2 is free, so the deposit is
        // the sole reason for refusal.
        d.DBEdit6->setText(u"五十"_qs);
        d.BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { u"押金金额输入错误！"_qs });
        QVERIFY(!Readers::exists(db, u"X2"_qs));
    }

    void editingAReader()
    {
        MessagesRecorder::Scope rec;
        // The loan count has to survive the edit: saving must not reset what the dialog was not
        // asked to change.
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"借阅次数"_qs, 7 } });
        fixture::addReader(db, u"R002"_qs, u"李四"_qs);
        // This open loan does not stop the change of name below, but it does block the new number
        // later on.
        fixture::lend(db, true, u"R001"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"刊"_qs));
        TfrmAddreader d(db);
        d.startEdit(*Readers::find(db, u"R001"_qs));
        QCOMPARE(d.windowTitle(), u"修改读者资料"_qs);
        QVERIFY(d.Image1->pixmap().isNull());
        // Removing the photo of a reader without one changes nothing.
        d.SpeedButton7Click();
        d.DBEdit2->setText(u"张三丰"_qs);
        // Changing the name updates the initials at once, before saving: 张三丰 gives ZSF.
        QCOMPARE(d.DBEdit14->text(), u"ZSF"_qs);
        d.BitBtn1Click();
        // Editing ends with a plain message and not with the question about adding another reader.
        QCOMPARE(rec->texts(), QStringList { u"读者资料修改成功！"_qs });
        const Reader r = *Readers::find(db, u"R001"_qs);
        QCOMPARE(r.name, u"张三丰"_qs);
        QCOMPARE(r.pinyin, u"ZSF"_qs);
        QCOMPARE(r.loanCount, 7);

        // Renumbering: not to another reader's number, not with open loans.
        rec->clear();
        d.startEdit(r);
        // Both obstacles apply to R002, which is taken while the loan is open, and the duplicate
        // is the one reported. R009 is free, so there the loan is what stops the change.
        d.DBEdit1->setText(u"R002"_qs);
        d.BitBtn1Click();
        d.DBEdit1->setText(u"R009"_qs);
        d.BitBtn1Click();
        QCOMPARE(rec->texts(),
                 (QStringList { u"读者编号已经存在！请重新输入！"_qs,
                                u"此读者有期刊未归还，不能修改读者编号！"_qs }));
        QVERIFY(Readers::exists(db, u"R001"_qs));
    }

    void photoFromAFile()
    {
        MessagesRecorder::Scope rec;
        QTemporaryDir dir;
        const QString png = writePicture(dir.path(), "PNG");
        // The name ends in .jpg but the content is plain text, so the refusal has to come from
        // reading the file and not from its extension.
        const QString text = dir.path() + u"/not-a-picture.jpg"_qs;
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        TfrmAddreader d(db);
        d.startAdd();
        // Queued names stand for the user's choice in the file dialog and are used up one at a
        // time.
        rec->fileNames.enqueue(text);
        d.SpeedButton2Click();
        QCOMPARE(rec->texts(), QStringList { u"照片格式不对！"_qs });
        QVERIFY(d.reader().image.isEmpty());
        rec->fileNames.enqueue(png);
        d.SpeedButton2Click();
        // The source was a PNG, yet the kept bytes begin with the JPEG marker, so the dialog
        // converts the picture before storing it.
        QVERIFY(d.reader().image.startsWith("\xFF\xD8"));
        QVERIFY(!d.Image1->pixmap().isNull());
        d.SpeedButton7Click();
        QVERIFY(d.reader().image.isEmpty());
        QVERIFY(d.Image1->pixmap().isNull());
        // Cancelling the file dialog changes nothing.
        d.SpeedButton2Click();
        QVERIFY(d.reader().image.isEmpty());
        QVERIFY(d.SpeedButton19->isEnabled());
    }

    void cardWrite()
    {
        MessagesRecorder::Scope rec;
        DeviceSim sim;
        // The card writer has a library setting of its own, separate from the ID card reader's,
        // but the same bind applies it.
        InstallSettings::instance().setCardLibrary(DeviceSim::library(u"tsg_card_sim"_qs));
        circulation::CardDevices::bind();
        TfrmAddreader d(db);
        d.startAdd();
        QVERIFY(d.SpeedButton3->isHidden());
        // The button is hidden, so its handler is called directly. Without a reader number it must
        // stop before it touches the device, which the empty call list proves.
        d.SpeedButton3Click();
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号，在写卡！"_qs });
        QVERIFY(sim.calls(u"card"_qs).isEmpty());

        rec->clear();
        d.DBEdit1->setText(u"R001"_qs);
        d.SpeedButton3Click();
        QCOMPARE(sim.calls(u"card"_qs), QStringList { u"HCE300_Write 2"_qs });
        // The explicit length keeps the final zero byte in the expected value, so the check also
        // covers the terminator after the number on the card.
        QCOMPARE(sim.card().left(5), QByteArray("R001\0", 5));
        QCOMPARE(rec->texts(), QStringList { u"写卡成功！请继续输入其它信息！"_qs });

        rec->clear();
        // Makes the next write report a failure with code 1. The dialog must then show an error
        // and not the success text from before.
        sim.setResult(u"card"_qs, u"HCE300_Write"_qs, 1);
        d.SpeedButton3Click();
        QCOMPARE(rec->texts(), QStringList { u"初始化失败！请重新写入！"_qs });
        QCOMPARE(rec->entries.at(0).icon, Messages::Icon::Error);
        // The write changed nothing in the database.
        QVERIFY(!Readers::exists(db, u"R001"_qs));
    }

    void typePickerFillsTheType()
    {
        TfrmAddreader d(db);
        d.startAdd();
        // The handler is queued first, because SpeedButton1Click does not return until the list is
        // closed. The pick button must be visible here, as the list was opened to choose a type.
        ModalDriver::onNext<Tfrmreadertype>([](Tfrmreadertype *list) {
            QVERIFY(list->Button1->isVisible());
            list->DBGridEh1->setCurrentRow(0);
            list->Button1Click();
        });
        d.SpeedButton1Click();
        // The first type in the list comes with the test database; this test adds none of its own.
        QCOMPARE(d.DBEdit4->text(), u"普通读者"_qs);
    }
};

QTEST_MAIN(TestReaderDialog)
#include "tst_readerdialog.moc"
