/*
 * Drives seven edit dialogs with number texts they must refuse, then two of them with texts they
 * must take. For each dialog, mistypedNumbers hands check a list of Field and a save lambda, which
 * fills the form, types the text, clicks the button and returns how many rows that left behind.
 * check compares the recorded messages and that count with what is expected. init gives each data
 * row a fresh database with one reader, R001, whose balance is 30, and several of the lambdas rely
 * on that reader.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ReaderFixture.h"
#include "TestDb.h"
#include "catalogue/audiovisual/addyxDlg.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "circulation/money/addfkDlg.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/addrdtypeDlg.h"
#include "circulation/readers/addreaderDlg.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"
#include "shell/loginDlg.h"

#include <QLineEdit>

#include <functional>

using namespace catalogue;

namespace {

const QDate kToday(2024, 5, 10);

Money balance(const QSqlDatabase &db, const QString &reader)
{
    return Money::fromVariant(
        Db::scalar(db, u"SELECT \"押金金额\" FROM \"读者资料\" WHERE \"读者编号\" = ?"_qs, { reader }));
}

// The name is quoted and pasted into the statement because a bound value can stand for data but
// not for a table.
qint64 rows(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quote(table))).toLongLong();
}

// One number field of an edit dialog: its caption in the messages, the
// kind its column holds, and whether it takes a value below zero.
struct Field
{
    // For the item dialogs this is also the key passed to setText, so it must match the dialog's
    // own field name exactly.
    QString caption;
    // Read by itemMessage alone: false picks the whole-number wording for a text that is no
    // number.
    bool amount = true;
    bool negativeAllowed = false;
};

// An item dialog on a new row with its number and title typed and its
// number fields empty (no number).
template <typename Dialog>
void openItem(Dialog &d, const QSqlDatabase &db, ItemRecord &row, const QString &caption,
              const QStringList &required, const QList<Field> &numbers = {})
{
    d.setDatabase(db);
    d.setRecord(&row);
    row.beginInsert(newBookPresets(kToday));
    d.setWindowTitle(caption);
    // `required` needs two entries in this order, the number's field and then the title's.
    d.setText(required.at(0), u"N1"_qs);
    d.setText(required.at(1), u"名称"_qs);
    // Emptied after beginInsert, so that a preset count cannot stand beside the typed text.
    // Without a `numbers` list the fields keep what the new row gave them.
    for (const Field &f : numbers)
        d.setText(f.caption, QString());
}

} // namespace

// No edit dialog shows a database's text for a mistyped number: every number
// field, typed as a librarian may mistype it, is refused with its message and
// nothing is stored.
class TestNumberFields : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;

    // Types `text` into each field of one dialog in turn, saves, and checks
    // the message and that nothing was stored. `save` returns the rows of
    // the dialog's table after the save.
    using Save = std::function<qint64(const QString &field, const QString &text)>;
    // A failed QVERIFY2 returns from check and not from its caller, so the first bad field ends
    // this dialog's turn while the dialogs after it are still tried.
    void check(const QList<Field> &fields, const Save &save, const QString &text, bool written,
               const std::function<QString(const Field &)> &message)
    {
        for (const Field &f : fields) {
            // A new recorder for each field keeps the messages of one save out of the next
            // comparison.
            MessagesRecorder::Scope rec;
            const qint64 stored = save(f.caption, text);
            // The minus sign is tested as well as `written`, because "12345678901" is also a
            // number and must still be refused here. The save has already run by now, so its
            // lambda has to clear away what it stored.
            if (f.negativeAllowed && written && text.startsWith(QLatin1Char('-')))
                continue; // a balance below zero is one the field takes
            // The whole list is compared, so a missing message fails, and so does a second one
            // after the right one.
            QVERIFY2(rec->texts() == QStringList { message(f) },
                     qPrintable(f.caption + u": "_qs + rec->texts().join(u" / "_qs)));
            QVERIFY2(stored == 0, qPrintable(f.caption));
        }
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        Clock::setNow(QDateTime(kToday, QTime(9, 0)));
        LoginState::instance().reset();
        LoginState::instance().OneToOne = 0; // the copy counts are typed
        WindowRegistry &r = WindowRegistry::instance();
        r.reset();
        r.addWindow(u"frmlogin"_qs, [] { return new Tfrmlogin; });
        qobject_cast<Tfrmlogin *>(r.window(u"frmlogin"_qs))->OperatorName = u"王老师"_qs;
        // The balance of 30 is what the 充扣金额 case compares with after its save; change both
        // together.
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"押金金额"_qs, 30 } });
    }
    void cleanup()
    {
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        LoginState::instance().reset();
        Clock::reset();
        // The handle is let go before the TestDb, since Qt wants no copy of a connection in use
        // when that connection is removed.
        db = QSqlDatabase();
        t.reset();
    }

    void mistypedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written"); // a number, though out of range
        QTest::newRow("letters") << u"二十元"_qs << false;
        QTest::newRow("nan") << u"nan"_qs << false;
        QTest::newRow("inf") << u"inf"_qs << false;
        QTest::newRow("exponent") << u"1e3"_qs << false;
        QTest::newRow("comma") << u"1,5"_qs << false;
        QTest::newRow("negative") << u"-3"_qs << true;
        QTest::newRow("over-long") << u"12345678901"_qs << true;
    }
    void mistypedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, written);
        // The catalogue's dialogs tell a text from a number out of range.
        auto itemMessage = [&](const Field &f) {
            // For 书籍价格, "-3" expects 书籍价格输入错误！ while "1e3" expects 书籍价格必须是数字！; for 藏书总量, "1e3"
            // expects 藏书总量必须是整数！.
            if (written)
                return f.caption + u"输入错误！"_qs;
            return f.caption + (f.amount ? u"必须是数字！"_qs : u"必须是整数！"_qs);
        };
        // One list per item dialog, in the order of the three blocks below. Each serves twice: as
        // the fields to try and as the fields openItem empties first.
        const QList<Field> counts[] = {
            { { u"书籍价格"_qs }, { u"藏书总量"_qs, false }, { u"馆内剩余"_qs, false } },
            { { u"期刊价格"_qs }, { u"馆藏总量"_qs, false }, { u"馆内剩余"_qs, false } },
            { { u"价格"_qs }, { u"总数量"_qs, false }, { u"剩余数量"_qs, false } },
        };

        {
            TfrmAddBook d;
            ItemRecord row;
            check(
                counts[0],
                [&](const QString &field, const QString &typed) {
                    openItem(d, db, row, u"添加新书籍资料"_qs, { u"书籍编号"_qs, u"书籍名称"_qs }, counts[0]);
                    d.setText(field, typed);
                    d.BitBtn1Click();
                    return rows(db, u"书籍资料"_qs);
                },
                text, written, itemMessage);
        }
        {
            TfrmAddqikan d;
            ItemRecord row(u"期刊资料"_qs);
            check(
                counts[1],
                [&](const QString &field, const QString &typed) {
                    openItem(d, db, row, u"添加新期刊资料"_qs, { u"期刊编号"_qs, u"期刊名称"_qs }, counts[1]);
                    d.setText(field, typed);
                    d.BitBtn1Click();
                    return rows(db, u"期刊资料"_qs);
                },
                text, written, itemMessage);
        }
        {
            TfrmAddYx d;
            ItemRecord row(u"音像制品"_qs);
            check(
                counts[2],
                [&](const QString &field, const QString &typed) {
                    openItem(d, db, row, u"添加"_qs, { u"编号"_qs, u"名称"_qs }, counts[2]);
                    d.setText(field, typed);
                    d.BitBtn1Click();
                    return rows(db, u"音像制品"_qs);
                },
                text, written, itemMessage);
        }
        {
            TfrmAddreader d(db);
            check(
                { { u"押金金额"_qs, true, true } },
                [&](const QString &, const QString &typed) {
                    d.startAdd();
                    d.DBEdit1->setText(u"R002"_qs);
                    d.DBEdit2->setText(u"李四"_qs);
                    d.DBEdit4->setText(u"学生"_qs);
                    d.DBEdit6->setText(typed);
                    d.BitBtn1Click();
                    // R001 from init is taken off, so 0 means that nothing was added. With "-3"
                    // the result is 1, which check passes over because this field allows a
                    // negative balance.
                    const qint64 n = rows(db, u"读者资料"_qs) - 1;
                    // Runs after the count and removes the row a negative balance stores, leaving
                    // R001 alone for the blocks that follow.
                    Db::exec(db, u"DELETE FROM \"读者资料\" WHERE \"读者编号\" = 'R002'"_qs);
                    return n;
                },
                text, written, [](const Field &) { return u"押金金额输入错误！"_qs; });
        }
        {
            TfrmAddRdType d(db);
            // Rows may be there before the dialog is used, so the lambda returns the difference
            // from this count and not the count itself.
            const qint64 seeded = rows(db, u"读者类型"_qs);
            QList<Field> fields;
            // The list comes from the dialog's own edits, so a number field added to numberEdits
            // is tried without a change here, provided its fieldLabel property is set.
            for (QLineEdit *e : std::as_const(d.numberEdits))
                fields.append({ e->property("fieldLabel").toString() });
            check(
                fields,
                [&](const QString &field, const QString &typed) {
                    d.startAdd();
                    d.DBEdit1->setText(u"学生"_qs);
                    for (QLineEdit *e : std::as_const(d.numberEdits)) {
                        // Edits are found by label, so labels must differ: two alike would both
                        // receive the text.
                        if (e->property("fieldLabel").toString() == field)
                            e->setText(typed);
                    }
                    d.BitBtn1Click();
                    return rows(db, u"读者类型"_qs) - seeded;
                },
                text, written, [](const Field &f) { return f.caption + u"输入错误！"_qs; });
        }
        {
            TfrmReaderCz d(db);
            check(
                { { u"充扣金额"_qs } },
                [&](const QString &, const QString &typed) {
                    // The reader is looked up before the amount is typed, so that the one message
                    // expected is about the amount and not about the reader.
                    d.FormShow();
                    d.Edit1->setText(u"R001"_qs);
                    d.SpeedButton1Click();
                    d.Edit4->setText(typed);
                    d.BitBtn1Click();
                    // A row count alone would miss a balance changed without a record of it. The
                    // -1 can never equal the 0 that check wants, so such a change fails the test.
                    if (balance(db, u"R001"_qs) != Money::yuan(30))
                        return qint64(-1);
                    return rows(db, u"读者充押金"_qs);
                },
                text, written, [](const Field &) { return u"金额输入错误！"_qs; });
        }
        {
            TfrmAddFk d(db);
            check(
                { { u"罚款金额"_qs } },
                [&](const QString &, const QString &typed) {
                    d.FormShow();
                    d.Edit1->setText(u"R001"_qs);
                    d.SpeedButton1Click();
                    d.Edit5->setText(typed);
                    d.BitBtn1Click();
                    return rows(db, u"丢失罚款"_qs);
                },
                text, written, [](const Field &) { return u"罚款金额输入错误！"_qs; });
        }
    }

    // What the fields take: blanks around, a point without digits on one
    // side, zeros in front; a balance below zero.
    void plainNumbersAreStored()
    {
        MessagesRecorder::Scope rec;
        TfrmAddYx d;
        ItemRecord row(u"音像制品"_qs);
        // No number list is passed, so the fields not typed below keep the new row's values.
        openItem(d, db, row, u"添加"_qs, { u"编号"_qs, u"名称"_qs });
        d.setText(u"价格"_qs, u" .5 "_qs);
        d.setText(u"总数量"_qs, u"007"_qs);
        // Queued before the click, because the click returns only after the whole save has run.
        rec->answers.enqueue(Messages::Answer::No);
        d.BitBtn1Click();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->lastText()));
        // Both sides are compared as Money, so the type in which an engine hands back the column
        // does not matter.
        QCOMPARE(Money::fromVariant(Db::scalar(db, u"SELECT \"价格\" FROM \"音像制品\""_qs)),
                 *Money::parse(u"0.5"_qs));
        QCOMPARE(Db::scalar(db, u"SELECT \"总数量\" FROM \"音像制品\""_qs).toInt(), 7);

        rec->clear();
        TfrmAddreader r(db);
        r.startAdd();
        r.DBEdit1->setText(u"R002"_qs);
        r.DBEdit2->setText(u"李四"_qs);
        r.DBEdit4->setText(u"学生"_qs);
        r.DBEdit6->setText(u"-12.5"_qs);
        rec->answers.enqueue(Messages::Answer::No);
        r.BitBtn1Click();
        // The minus is applied after parsing "12.5", so the expected value does not depend on how
        // parse treats a sign.
        QCOMPARE(balance(db, u"R002"_qs), -*Money::parse(u"12.5"_qs));
    }
};

// The dialogs are widgets and need the application object that this macro creates.
QTEST_MAIN(TestNumberFields)
#include "tst_numberfields.moc"
