/*
 * Tests the search-condition compiler, the windows that build condition texts and the store of
 * saved ones, by running compiled conditions against a real database. A typical test creates a
 * TestDb, fills it through seed(), drives a window by calling its click handlers directly, and
 * compares the text built and the rows found with expected lists. Messages the windows raise are
 * read back from a MessagesRecorder scope, and answers to prompts are queued there before the
 * click that needs them. The windows come from shared accessor functions, so the registry is reset
 * around each test, and a window needs its database and tables set before FormShow().
 */
#include <QtTest>

#include "GridFixture.h"
#include "MessagesRecorder.h"
#include "TestDb.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/WindowRegistry.h"
#include "core/find/Condition.h"
#include "core/find/FindWindows.h"
#include "core/find/SavedConditions.h"
#include "core/find/TfrmFind.h"
#include "core/find/TfrmFindTy.h"
#include "core/find/TfrmFindTySel.h"
#include "core/find/TfrmZhtj.h"
#include "core/grid/DBGridEh.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Creates the fixture tables and adds six books and three readers. The expected lists in the tests
// are worked out from these values, so changing a price, date, publisher or title here changes
// which books the conditions should find.
void seed(const QSqlDatabase &db)
{
    GridFixture::createTables(db);
    using B = GridFixture::Book;
    const QDate d1(2024, 1, 1), d2(2024, 6, 1);
    // Prices run 30, 45, 25, 50, 8, 9 for B1 to B6. B1, B4 and B5 carry the January date, B2, B3
    // and B6 the June one. B5 has an apostrophe in its title and publisher, and B6 a percent sign
    // in its title, for the quoting and pattern cases.
    for (const B &b : { B { u"B1"_qs, u"数据结构"_qs, u"清华大学出版社"_qs, 30, 1, 1, u"在馆"_qs, d1 },
                        B { u"B2"_qs, u"大数据导论"_qs, u"清华大学出版社"_qs, 45, 1, 0, u"借出"_qs, d2 },
                        B { u"B3"_qs, u"数据库原理"_qs, u"高等教育出版社"_qs, 25, 1, 1, u"在馆"_qs, d2 },
                        B { u"B4"_qs, u"算法"_qs, u"清华大学出版社"_qs, 50, 1, 1, u"在馆"_qs, d1 },
                        B { u"B5"_qs, u"O'Reilly的书"_qs, u"O'Reilly"_qs, 8, 1, 1, u"在馆"_qs, d1 },
                        B { u"B6"_qs, u"100%纯数据"_qs, u"清华大学出版社"_qs, 9, 1, 1, u"在馆"_qs, d2 } })
        GridFixture::addBook(db, b);
    // One arg() call replaces all three %1 markers, so each reader gets the same boolean, written
    // the way the connected engine spells it. R1 and R3 share a name, which the distinct list in
    // the value picker test depends on.
    Db::exec(db,
             u"INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\", \"书籍名称\", \"已审核\") VALUES "
             "('R1', '张三', 'x', %1), ('R2', '李四', 'y', %1), ('R3', '张三', 'z', %1)"_qs.arg(
                 Dialect::of(db).boolLiteral(true)));
}

// The numbers of the books the condition finds, in number order.
QStringList found(const QSqlDatabase &db, const CompiledCondition &c)
{
    // The condition goes in through wrapped() with its values passed separately as binds, in the
    // way a caller is meant to use it. Sorting by number makes the result comparable with a fixed
    // list on any engine.
    QSqlQuery q = Db::exec(
        db, u"SELECT \"书籍编号\" FROM \"书籍资料\" WHERE "_qs + c.wrapped() + u" ORDER BY \"书籍编号\""_qs,
        c.binds);
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// Finds a child widget by its object name and type. A missing one ends the whole run through
// qFatal, so callers use the pointer without a null check; renaming a widget in a window therefore
// breaks the tests here at once.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Types Chinese text one character at a time (keyClicks aborts on it).
void typeText(QWidget *w, const QString &text)
{
    // The character travels as the text of the key event, with Key_unknown as the key, so no key
    // code has to exist for it.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Selects a field as a user would. Setting the index does not stand in for the click, so
// ComboBox1Click() is called by hand to let the window react, for instance by filling in the
// operators. findText() gives -1 for a name not offered, which the check catches; a failed QVERIFY
// leaves only this helper, and the calling test runs on.
void chooseField(TfrmFindTy *f, const QString &name)
{
    auto *box = child<QComboBox>(f, "ComboBox1");
    box->setCurrentIndex(box->findText(name));
    QVERIFY(box->currentIndex() >= 0);
    f->ComboBox1Click();
}

// An operator the box does not offer gives index -1 and so leaves nothing selected, without a
// failure here.
void chooseOp(QComboBox *box, const QString &op)
{
    box->setCurrentIndex(box->findText(op));
}

} // namespace

// Each slot below builds its own database and sets up its window afresh, so the slots do not
// depend on their order.
class TestCondition : public QObject
{
    Q_OBJECT
private slots:
    // Rows added in initTestCase_data are Qt Test's global data: each test slot runs once for
    // every row. The slots then ask TestDb::currentEngine() which engine to open.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        // The window accessors hand back the same window on repeated calls, so without a reset,
        // rows and settings from one test could show up in the next.
        WindowRegistry::instance().reset();
        // A fixed time keeps anything that reads Clock independent of the day the tests run;
        // cleanup() undoes it.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    }
    void cleanup()
    {
        WindowRegistry::instance().reset();
        Clock::reset();
    }

    // Runs a table of condition texts through compileCondition(). Accepted texts are executed and
    // must find exactly the listed books; refused ones must fail with the common error prefix.
    void grammar()
    {
        // With false as the second argument the tables are left for seed() to create.
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        const FieldCatalog books = FieldCatalog::fromTables(t.db(), u"书籍资料"_qs);
        // This catalog spans two tables that both have 书籍名称, so the bare name is ambiguous in it
        // while 书籍资料.书籍名称 is not.
        const FieldCatalog joined = FieldCatalog::fromTables(t.db(), u"书籍资料,读者资料"_qs);
        const Dialect d = Dialect::of(t.db());
        struct Case
        {
            QString text;
            QStringList rows; // books found; "refused" when it must not compile
            bool join = false;
        };
        // Serves as a marker, not as a book number: a case whose rows equal this list is expected
        // to fail to compile.
        const QStringList refused { u"refused"_qs };
        // The second and third cases differ only in parentheses. B5 costs 8 and is from another
        // publisher: without them the price test alone lets it in, with them the publisher test
        // applies to both prices and drops it. In the date case the January books are B1, B4 and
        // B5, and B4 falls out because it costs 50.
        const QList<Case> cases {
            { u"书籍名称 like '%数据%' and 出版社名='清华大学出版社'"_qs, { u"B1"_qs, u"B2"_qs, u"B6"_qs } },
            // "and" binds before "or"; parentheses change that.
            { u"书籍价格<10 or 书籍价格>40 and 出版社名='清华大学出版社'"_qs,
              { u"B2"_qs, u"B4"_qs, u"B5"_qs, u"B6"_qs } },
            { u"(书籍价格<10 or 书籍价格>40) and 出版社名='清华大学出版社'"_qs,
              { u"B2"_qs, u"B4"_qs, u"B6"_qs } },
            { u"书籍名称='o''reilly的书'"_qs, { u"B5"_qs } }, // a doubled quote; Latin case ignored
            { u"书籍名称 like '%[%]%'"_qs, { u"B6"_qs } }, // a literal percent sign
            { u"入库时间>=#2024-06-01#"_qs, { u"B2"_qs, u"B3"_qs, u"B6"_qs } },
            { u"入库时间<'2024-6-1' AND 书籍价格<>50"_qs, { u"B1"_qs, u"B5"_qs } },
            { u"书籍资料.书籍名称='算法' OR \"书籍编号\"='B3'"_qs, { u"B3"_qs, u"B4"_qs }, true },
            { u"书籍价格>=-1.5"_qs, { u"B1"_qs, u"B2"_qs, u"B3"_qs, u"B4"_qs, u"B5"_qs, u"B6"_qs } },
            // Refused: statements, comments, functions, unknown or excluded fields,
            // operators and literals that do not fit the field.
            { u"书籍名称='a'; delete from \"书籍资料\""_qs, refused },
            { u"书籍名称='a' -- x"_qs, refused },
            { u"1=1"_qs, refused },
            { u"lower(书籍名称)='a'"_qs, refused },
            { u"书籍名称=书籍编号"_qs, refused },
            { u"没有=1"_qs, refused },
            { u"选中=1"_qs, refused },
            { u"书籍价格 like '%1%'"_qs, refused },
            { u"书籍名称>'a'"_qs, refused },
            { u"书籍价格='abc'"_qs, refused },
            { u"入库时间=#2024-13-01#"_qs, refused },
            { u"书籍名称='a"_qs, refused },
            { u"(书籍价格>1"_qs, refused },
            { u"书籍价格>1 or"_qs, refused },
            { u"书籍名称='a'"_qs, refused, true }, // in both tables: must be qualified
        };
        for (const Case &c : cases) {
            CompiledCondition out;
            QString error;
            const bool ok = compileCondition(c.text, c.join ? joined : books, d, &out, &error);
            if (c.rows == refused) {
                QVERIFY2(!ok, qPrintable(c.text));
                QVERIFY2(error.startsWith(u"查询条件有误，不能执行："_qs), qPrintable(error));
                continue;
            }
            QVERIFY2(ok, qPrintable(c.text + u" → "_qs + error));
            // Values must travel as binds, not inside the SQL. A quote in the compiled text is
            // accepted only when it has the ESCAPE clause of a like comparison.
            QVERIFY(!out.sql.contains(QLatin1Char('\'')) || out.sql.contains(u"ESCAPE '\\'"_qs));
            QCOMPARE(found(t.db(), out), c.rows);
        }
    }

    // Follows rows added in the window through to the generated text, the compiled condition and
    // the books found, for text, number and date fields.
    void builderRowsMakeTheTextAndFindTheRows()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料"_qs;
        f->FormShow();
        QCOMPARE(f->windowTitle(), u"查询"_qs);
        // The excluded columns are not offered.
        auto *fields = child<QComboBox>(f, "ComboBox1");
        QCOMPARE(fields->findText(u"ID"_qs), -1);
        QCOMPARE(fields->findText(u"选中"_qs), -1);
        QCOMPARE(fields->findText(u"bookimage"_qs), -1);

        chooseField(f, u"书籍名称"_qs);
        auto *ops = child<QComboBox>(f, "ComboBox2");
        // A text field comes with the like operator already chosen, so the first row needs no
        // chooseOp(). A number field starts without one, as checked further down.
        QCOMPARE(ops->currentText(), u"模糊匹配"_qs);
        auto *edit = child<QLineEdit>(f, "Edit1");
        edit->setFocus();
        typeText(edit, u"数据"_qs);
        QCOMPARE(edit->text(), u"数据"_qs);
        // Adding a row takes the current field, operator and value, writes the row into the memo
        // and empties the value box for the next one.
        f->SpeedButton1Click();
        QVERIFY(edit->text().isEmpty());
        chooseField(f, u"出版社名"_qs);
        chooseOp(ops, u"="_qs);
        edit->setText(u"清华大学出版社"_qs);
        // The joining word chosen with a row links it to the row after it. The first row was added
        // with the default, which gives the "and" in the text; this choice has no following row to
        // link to.
        child<QComboBox>(f, "ComboBox4")->setCurrentIndex(1); // the last row's 或者 is not used
        f->SpeedButton1Click();
        auto *memo = child<QPlainTextEdit>(f, "Memo1");
        QCOMPARE(memo->toPlainText(), u"书籍名称 like '%数据%' and 出版社名='清华大学出版社'"_qs);
        QVERIFY(rec->entries.isEmpty());
        // Accepting compiles the memo's text. On success it sets Accepted and Condition and makes
        // compiled() usable.
        f->SpeedButton5Click();
        QVERIFY(f->Accepted);
        QCOMPARE(f->Condition, memo->toPlainText());
        QCOMPARE(found(t.db(), f->compiled()), (QStringList { u"B1"_qs, u"B2"_qs, u"B6"_qs }));

        // A value with an apostrophe and one with a percent sign stay literals.
        f->FormShow();
        // FormShow() starts a new condition, so rows from the previous one do not carry over.
        QVERIFY(memo->toPlainText().isEmpty());
        chooseField(f, u"书籍名称"_qs);
        chooseOp(ops, u"="_qs);
        edit->setText(u"O'Reilly的书"_qs);
        f->SpeedButton1Click();
        // The apostrophe is doubled in the text, and the compiler must turn it back into one for
        // B5 to be found.
        QCOMPARE(memo->toPlainText(), u"书籍名称='O''Reilly的书'"_qs);
        f->SpeedButton5Click();
        QCOMPARE(found(t.db(), f->compiled()), QStringList { u"B5"_qs });
        f->FormShow();
        chooseField(f, u"书籍名称"_qs);
        edit->setText(u"100%"_qs);
        f->SpeedButton1Click();
        f->SpeedButton5Click();
        QCOMPARE(found(t.db(), f->compiled()), QStringList { u"B6"_qs });

        // Numbers bare, dates between the connection's delimiters; a (并且), b (或者), c.
        f->FormShow();
        chooseField(f, u"书籍价格"_qs);
        QCOMPARE(ops->currentIndex(), -1);
        chooseOp(ops, u">="_qs);
        // Each kind of field has its own input: Edit1 for text, Edit2 for numbers, DateTimePicker1
        // for dates.
        child<QLineEdit>(f, "Edit2")->setText(u"30"_qs);
        f->SpeedButton1Click();
        chooseField(f, u"入库时间"_qs);
        chooseOp(ops, u"="_qs);
        child<DateField>(f, "DateTimePicker1")->setDate(QDate(2024, 6, 1));
        child<QComboBox>(f, "ComboBox4")->setCurrentIndex(1);
        f->SpeedButton1Click();
        chooseField(f, u"书籍编号"_qs);
        chooseOp(ops, u"="_qs);
        edit->setText(u"B6"_qs);
        f->SpeedButton1Click();
        // The date delimiter depends on the engine, so the expected text has to be built for the
        // one under test.
        const QString q = TestDb::currentEngine() == TestDb::Engine::SQLite ? u"#"_qs : u"'"_qs;
        QCOMPARE(memo->toPlainText(),
                 u"书籍价格>=30 and 入库时间="_qs + q + u"2024-06-01"_qs + q + u" or 书籍编号='B6'"_qs);
        f->SpeedButton5Click();
        // The text reads as (price >= 30 and June date) or B6. B1 costs 30 but has the January
        // date, B3 has the June date but costs 25, so only B2 passes the first half; B6 comes in
        // through the second.
        QCOMPARE(found(t.db(), f->compiled()), (QStringList { u"B2"_qs, u"B6"_qs }));
    }

    // Text typed straight into the memo goes through the same compiler as built rows, so a second
    // statement is refused and leaves the window not accepted.
    void handEditsMustParse()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料"_qs;
        f->FormShow();
        auto *memo = child<QPlainTextEdit>(f, "Memo1");
        memo->setPlainText(u"书籍名称 like '%数据%'; delete from \"书籍资料\""_qs);
        f->SpeedButton5Click();
        QVERIFY(!f->Accepted);
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.first().caption, u"提示"_qs);
        QVERIFY(rec->lastText().startsWith(u"查询条件有误，不能执行："_qs));
        // All six books are still there, so the delete in the refused text did not reach the
        // database.
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"书籍资料\""_qs).toInt(), 6);
        // A hand edit in the grammar runs.
        memo->setPlainText(u"(书籍价格 < 10 OR 书籍价格 > 45) and 书籍名称 like '%书%'"_qs);
        f->SpeedButton5Click();
        QVERIFY(f->Accepted);
        // B4, B5 and B6 meet the price part (50, 8 and 9), B2 misses it because 45 is not above
        // 45, and of those three only B5 has 书 in its title.
        QCOMPARE(found(t.db(), f->compiled()), QStringList { u"B5"_qs });
    }

    // Checks the message for each incomplete step. Adding a row asks for the field first, then the
    // operator, then the value, so each click below gets one step further than the last.
    void refusals()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"读者资料"_qs;
        f->FormShow();
        f->SpeedButton1Click();
        QCOMPARE(rec->lastText(), u"请选择查询字段！"_qs);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
        f->SpeedButton2Click();
        QCOMPARE(rec->lastText(), u"请选择查询字段！"_qs);
        chooseField(f, u"已审核"_qs); // boolean: no operators
        QCOMPARE(child<QComboBox>(f, "ComboBox2")->count(), 0);
        f->SpeedButton1Click();
        QCOMPARE(rec->lastText(), u"请选择比较符！"_qs);
        // A text field brings its default operator along, so the check moves on to the missing
        // value.
        chooseField(f, u"读者姓名"_qs);
        f->SpeedButton1Click();
        QCOMPARE(rec->lastText(), u"请输入查询值！"_qs);
        f->SpeedButton5Click();
        QCOMPARE(rec->lastText(), u"查询条件不能为空！"_qs);
        f->SpeedButton7Click();
        QCOMPARE(rec->lastText(), u"查询条件不能为空！"_qs);
        // Deleting every row empties the condition.
        child<QLineEdit>(f, "Edit1")->setText(u"张"_qs);
        f->SpeedButton1Click();
        auto *list = f->findChild<QTreeWidget *>(u"ListView1"_qs);
        list->setCurrentItem(list->topLevelItem(0));
        // A double click removes the current row, and the memo is rebuilt from the rows that
        // remain, here none.
        f->ListView1DblClick();
        QVERIFY(child<QPlainTextEdit>(f, "Memo1")->toPlainText().isEmpty());
        QVERIFY(!f->Accepted);
    }

    // Checks both limits of the compiler, on nesting depth and on text length, first directly and
    // then through a saved condition loaded into the window.
    void nestingAndLengthAreBounded()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        const FieldCatalog books = FieldCatalog::fromTables(t.db(), u"书籍资料"_qs);
        const Dialect d = Dialect::of(t.db());
        // The inner comparison is 9 characters long, so depth n gives 2n + 9: 2009 characters for
        // 1000 and 40009 for 20000.
        auto nested = [](int depth) {
            return QString(depth, QLatin1Char('(')) + u"书籍名称='算法'"_qs
                + QString(depth, QLatin1Char(')'));
        };
        struct Case
        {
            QString text;
            QString reason; // empty: compiles
        };
        // The limit itself still compiles and one level more does not. Depth 20000 breaks both
        // limits and is reported for its length, so the length check has to come before any
        // nesting is followed. The last case shows that leading spaces count towards the length.
        const QList<Case> cases {
            { nested(kMaxConditionDepth), {} },
            { nested(kMaxConditionDepth + 1), u"嵌套"_qs },
            { nested(1000), u"嵌套"_qs },
            { nested(20000), u"长度"_qs },
            { QString(kMaxConditionLength, QLatin1Char(' ')) + u"书籍名称='算法'"_qs, u"长度"_qs },
        };
        for (const Case &c : cases) {
            CompiledCondition out;
            QString error;
            const bool ok = compileCondition(c.text, books, d, &out, &error);
            if (c.reason.isEmpty()) {
                QVERIFY2(ok, qPrintable(error));
                QCOMPARE(found(t.db(), out), QStringList { u"B4"_qs });
            } else {
                QVERIFY(!ok);
                QVERIFY2(error.startsWith(u"查询条件有误，不能执行："_qs) && error.contains(c.reason),
                         qPrintable(error));
            }
        }

        // A 40 KB saved condition loaded and run gives the refusal; the window still works.
        MessagesRecorder::Scope rec;
        // Inserted straight into the table, so that the text reaches the window by loading alone.
        Db::exec(t.db(),
                 u"INSERT INTO \"查询条件\" (\"表名称\", \"条件名称\", \"条件内容\") VALUES (?, ?, ?)"_qs,
                 { u"书籍资料"_qs, u"深"_qs, nested(20000) });
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料"_qs;
        f->FormShow();
        // SpeedButton8Click() returns only once the list of saved conditions is closed, so the
        // press on its button is queued beforehand and fires while that window is open. The same
        // pattern is used wherever a test opens a second window.
        QTimer::singleShot(0, [&] { frmZhtj()->BitBtn1Click(); });
        f->SpeedButton8Click();
        QVERIFY(child<QPlainTextEdit>(f, "Memo1")->toPlainText().size() > 40000);
        f->SpeedButton5Click();
        QVERIFY(!f->Accepted);
        QVERIFY(rec->lastText().startsWith(u"查询条件有误，不能执行："_qs));
        child<QPlainTextEdit>(f, "Memo1")->setPlainText(nested(3));
        f->SpeedButton5Click();
        QVERIFY(f->Accepted);
    }

    // Number rows keep the digits typed: no exponent, no rounding, and the
    // builder accepts its own text.
    void numberRowsKeepTheDigitsTyped()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料"_qs;
        auto *ops = child<QComboBox>(f, "ComboBox2");
        auto *memo = child<QPlainTextEdit>(f, "Memo1");
        struct Case
        {
            QString field, op, typed, text;
            QStringList rows;
        };
        const QStringList all { u"B1"_qs, u"B2"_qs, u"B3"_qs, u"B4"_qs, u"B5"_qs, u"B6"_qs };
        // Formatting these through a double at Qt's default six digits would give 1.23457e+15 and
        // 1e-07. The text keeps the digits and changes only the form: ".5" gains a leading zero
        // and "-8." loses its bare point. With prices from 8 to 50, nothing is below 0.5 and
        // everything is above -8.
        const QList<Case> cases {
            { u"藏书总量"_qs, u">"_qs, u"1234567890123456"_qs, u"藏书总量>1234567890123456"_qs, {} },
            { u"藏书总量"_qs, u"<"_qs, u"1234567890123456"_qs, u"藏书总量<1234567890123456"_qs, all },
            { u"书籍价格"_qs, u">"_qs, u"0.0000001"_qs, u"书籍价格>0.0000001"_qs, all },
            { u"书籍价格"_qs, u"<"_qs, u".5"_qs, u"书籍价格<0.5"_qs, {} },
            { u"书籍价格"_qs, u">"_qs, u"-8."_qs, u"书籍价格>-8"_qs, all },
        };
        for (const Case &c : cases) {
            // Clears the row of the previous case; otherwise the texts would pile up in the memo.
            f->FormShow();
            chooseField(f, c.field);
            chooseOp(ops, c.op);
            child<QLineEdit>(f, "Edit2")->setText(c.typed);
            f->SpeedButton1Click();
            QCOMPARE(memo->toPlainText(), c.text);
            f->SpeedButton5Click();
            QVERIFY2(f->Accepted, qPrintable(rec->lastText()));
            QCOMPARE(found(t.db(), f->compiled()), c.rows);
        }
        // Only "-" or "." is no number.
        f->FormShow();
        chooseField(f, u"书籍价格"_qs);
        chooseOp(ops, u">"_qs);
        // There is no digit here, so the row is refused with the same message as an empty box.
        child<QLineEdit>(f, "Edit2")->setText(u"-."_qs);
        f->SpeedButton1Click();
        QCOMPARE(rec->lastText(), u"请输入查询值！"_qs);
        QVERIFY(memo->toPlainText().isEmpty());
    }

    // The value picker must list the distinct values of the chosen field from the table that owns
    // it, even when several tables are being searched.
    void valuePickerQueriesTheOwningTable()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料,读者资料"_qs;
        f->FormShow();
        // The reader table comes first in the list; 书籍名称 is in both, so qualified.
        auto *fields = child<QComboBox>(f, "ComboBox1");
        QVERIFY(fields->findText(u"书籍资料.书籍名称"_qs) >= 0);
        QVERIFY(fields->findText(u"读者资料.书籍名称"_qs) >= 0);
        chooseField(f, u"读者姓名"_qs);
        int shown = -1;
        QTimer::singleShot(0, [&] {
            TfrmFindTySel *sel = frmFindTySel();
            shown = sel->grid()->loadedRows();
            // Rows count from 0, so row 1 is 张三, the second name in pinyin order.
            sel->grid()->setCurrentRow(1);
            sel->BitBtn1Click();
        });
        f->SpeedButton2Click();
        QCOMPARE(shown, 2); // 李四, 张三: distinct, from the reader table alone, in pinyin order
        QCOMPARE(frmFindTySel()->grid()->footerText(0), u"2"_qs);
        QCOMPARE(child<QLineEdit>(f, "Edit1")->text(), u"张三"_qs);
        // A cancelled picker leaves the text box.
        QTimer::singleShot(0, [&] { frmFindTySel()->BitBtn2Click(); });
        f->SpeedButton2Click();
        QCOMPARE(child<QLineEdit>(f, "Edit1")->text(), u"张三"_qs);
        f->SpeedButton1Click();
        f->SpeedButton5Click();
        // The condition names a reader field, so it runs against the reader table and not through
        // found(), which queries books. R1 and R3 both match.
        QSqlQuery q
            = Db::exec(t.db(), u"SELECT count(*) FROM \"读者资料\" WHERE "_qs + f->compiled().wrapped(),
                       f->compiled().binds);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // Takes a saved condition through its life: saving, a duplicate name, a cancelled prompt,
    // loading, running and deleting.
    void savedConditions()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFindTy *f = frmFindTy();
        f->setDatabase(t.db());
        f->TableNames = u"书籍资料"_qs;
        f->FormShow();
        auto *memo = child<QPlainTextEdit>(f, "Memo1");
        const QString text = u"出版社名='清华大学出版社' and 书籍价格>40"_qs;
        memo->setPlainText(text);
        // The reply is queued first because the save click asks for the name and reads it before
        // returning.
        rec->inputs.enqueue(u"贵的清华书"_qs);
        f->SpeedButton7Click();
        QCOMPARE(rec->entries.at(0).caption, u"输入"_qs);
        QCOMPARE(rec->entries.at(0).text, u"输入要保存的条件名称：　　　　　"_qs);
        QCOMPARE(rec->lastText(), u"查询条件保存成功！"_qs);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Information);
        rec->inputs.enqueue(u"贵的清华书"_qs);
        f->SpeedButton7Click();
        QCOMPARE(rec->lastText(), u"此名称已经存在！请保存为其他名称！"_qs);
        rec->inputs.enqueue(QString()); // cancelled: nothing
        f->SpeedButton7Click();
        // Three saves were tried, but the duplicate and the cancelled one stored nothing.
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"查询条件\""_qs).toInt(), 1);
        // The same name under another table list is another condition.
        f->TableNames = u"书籍资料,读者资料"_qs;
        rec->inputs.enqueue(u"贵的清华书"_qs);
        f->SpeedButton7Click();
        QCOMPARE(rec->lastText(), u"查询条件保存成功！"_qs);
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"查询条件\""_qs).toInt(), 2);

        // Loading it and accepting at once gives the saved text unchanged.
        f->TableNames = u"书籍资料"_qs;
        f->FormShow();
        int listed = -1;
        QTimer::singleShot(0, [&] {
            listed = frmZhtj()->grid()->loadedRows();
            frmZhtj()->BitBtn1Click();
        });
        f->SpeedButton8Click();
        // Two conditions are stored by now, but the list shows only the one saved for exactly this
        // table list.
        QCOMPARE(listed, 1);
        QCOMPARE(memo->toPlainText(), text);
        f->SpeedButton5Click();
        QVERIFY(f->Accepted);
        QCOMPARE(f->Condition, text);
        // Tsinghua books over 40 are B2 at 45 and B4 at 50.
        QCOMPARE(found(t.db(), f->compiled()), (QStringList { u"B2"_qs, u"B4"_qs }));

        // A saved text that does not parse is refused when it would run.
        Db::exec(t.db(), u"UPDATE \"查询条件\" SET \"条件内容\" = ? WHERE \"表名称\" = ?"_qs,
                 { u"1=1; drop table \"书籍资料\""_qs, u"书籍资料"_qs });
        f->FormShow();
        QTimer::singleShot(0, [&] { frmZhtj()->BitBtn1Click(); });
        f->SpeedButton8Click();
        f->SpeedButton5Click();
        QVERIFY(!f->Accepted);
        QVERIFY(rec->lastText().startsWith(u"查询条件有误"_qs));
        // Loading brings in the stored text as it is; the refusal comes on accepting, before any
        // of it runs, so the table still exists.
        QVERIFY(Db::tableExists(t.db(), u"书籍资料"_qs));

        // Deleting asks first; No keeps the row.
        TfrmZhtj *z = frmZhtj();
        z->setDatabase(t.db());
        z->TableName = u"书籍资料"_qs;
        z->FormShow();
        rec->answers.enqueue(Messages::Answer::No);
        z->BitBtn2Click();
        QCOMPARE(rec->entries.last().text, u"是否确定删除当前查询条件？"_qs);
        QCOMPARE(z->grid()->loadedRows(), 1);
        rec->answers.enqueue(Messages::Answer::Yes);
        z->BitBtn2Click();
        QCOMPARE(z->grid()->loadedRows(), 0);
        // The row left is the one saved under the two-table list; deleting touched only the
        // selected condition.
        QCOMPARE(Db::scalar(t.db(), u"SELECT count(*) FROM \"查询条件\""_qs).toInt(), 1);
        z->BitBtn1Click(); // no row: nothing
        QVERIFY(!z->Picked);
    }

    // Uses the tables TestDb creates by itself, without seed(), and checks the field catalog and a
    // condition placed inside a caller's three-table join.
    void onTheRealSchemaWithAJoin()
    {
        TestDb t(TestDb::currentEngine());
        const QSqlDatabase db = t.db();
        const Dialect d = Dialect::of(db);
        Db::exec(
            db,
            u"INSERT INTO \"书籍资料\" (\"书籍编号\", \"书籍名称\", \"出版社名\", \"书籍价格\") VALUES (?, ?, ?, ?)"_qs,
            { u"B1"_qs, u"数据挖掘"_qs, u"清华大学出版社"_qs, 20 });
        Db::exec(db, u"INSERT INTO \"读者资料\" (\"读者编号\", \"读者姓名\") VALUES (?, ?)"_qs,
                 { u"R1"_qs, u"张三"_qs });
        // The loan row refers to the book by its ID, which the database assigned, so it has to be
        // read back first.
        const QVariant bookId = Db::scalar(db, u"SELECT \"ID\" FROM \"书籍资料\""_qs);
        Db::exec(
            db,
            u"INSERT INTO \"书籍借阅清单\" (\"读者索引\", \"书籍索引\", \"借阅日期\") VALUES (?, ?, ?)"_qs,
            { u"R1"_qs, bookId, d.dateValue(QDate(2024, 3, 1)) });
        const QString tables = u"书籍资料,读者资料,书籍借阅清单"_qs;
        const FieldCatalog c = FieldCatalog::fromTables(db, tables);
        // The last table's fields come first; excluded columns are left out.
        QCOMPARE(c.at(0).table, u"书籍借阅清单"_qs);
        QVERIFY(c.named(u"ID"_qs).isEmpty());
        QVERIFY(c.named(u"bookimage"_qs).isEmpty());
        QCOMPARE(c.at(c.named(u"书籍价格"_qs).first()).kind, FieldKind::Number);
        QCOMPARE(c.at(c.named(u"借阅日期"_qs).first()).kind, FieldKind::Date);
        QCOMPARE(c.at(c.named(u"书籍名称"_qs).first()).kind, FieldKind::Text);
        // Because two tables have this field, the condition below must write 读者资料.拼音 in full.
        QCOMPARE(c.named(u"拼音"_qs).size(), 2); // books and readers
        CompiledCondition cc;
        QString error;
        // "and" binds first, so this is a title match, or a pinyin match with a date. The reader
        // was stored without a pinyin value, so the row is found through the title.
        const QString text = u"书籍名称 like '%数据%' or 读者资料.拼音='x' and 借阅日期>=%1"_qs.arg(
            TestDb::currentEngine() == TestDb::Engine::SQLite ? u"#2024-03-01#"_qs : u"'2024-03-01'"_qs);
        QVERIFY2(compileCondition(text, c, d, &cc, &error), qPrintable(error));
        // The caller's join condition stays outside the operator's "or".
        QSqlQuery q
            = Db::exec(db,
                       u"SELECT \"读者资料\".\"读者姓名\" FROM \"书籍资料\", \"读者资料\", \"书籍借阅清单\" "
                       "WHERE \"书籍资料\".\"ID\" = \"书籍借阅清单\".\"书籍索引\" "
                       "AND \"读者资料\".\"读者编号\" = \"书籍借阅清单\".\"读者索引\" AND "_qs
                           + cc.wrapped(),
                       cc.binds);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"张三"_qs);
        QVERIFY(!q.next());
        QVERIFY(SavedConditions::save(db, tables, u"借阅"_qs, text));
        // The same name for the same table list cannot be saved twice; the second call returns
        // false.
        QVERIFY(!SavedConditions::save(db, tables, u"借阅"_qs, text));
    }

    // Covers the simpler window, where the caller supplies the text, number and date fields as
    // separate lists and each kind has its own boxes and add button.
    void simpleBuilder()
    {
        TestDb t(TestDb::currentEngine(), false);
        seed(t.db());
        MessagesRecorder::Scope rec;
        TfrmFind *f = frmFind();
        f->setDatabase(t.db());
        f->setFields(u"书籍资料"_qs, { u"书籍名称"_qs, u"出版社名"_qs, u"不存在的列"_qs }, { u"书籍价格"_qs },
                     { u"入库时间"_qs });
        f->FormShow();
        // Three text fields were passed and two are offered: a column the table does not have is
        // left out.
        QCOMPARE(child<QComboBox>(f, "ComboBox1")->count(), 2);
        f->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"查询条件不能为空！"_qs);
        f->Button1Click();
        QCOMPARE(rec->lastText(), u"查询字段不能为空！"_qs);
        auto *text = child<QComboBox>(f, "ComboBox1");
        text->setCurrentIndex(text->findText(u"书籍名称"_qs));
        f->Button1Click();
        QCOMPARE(rec->lastText(), u"查询内容不能为空！"_qs);
        chooseOp(child<QComboBox>(f, "ComboBox2"), u"模糊匹配"_qs);
        child<QLineEdit>(f, "Edit1")->setText(u"数据"_qs);
        // Set before the row is added, because the joining word is stored with the row and links
        // it to the number row that follows.
        child<QComboBox>(f, "ComboBox4")->setCurrentIndex(1); // 或者
        f->Button1Click();
        QCOMPARE(text->currentIndex(), -1); // cleared for the next row
        auto *number = child<QComboBox>(f, "ComboBox3");
        number->setCurrentIndex(0);
        chooseOp(child<QComboBox>(f, "ComboBox5"), u">="_qs);
        child<QLineEdit>(f, "Edit2")->setText(u"50"_qs);
        f->Button2Click();
        f->BitBtn1Click();
        QVERIFY(f->Accepted);
        QCOMPARE(f->Condition, u"书籍名称 like '%数据%' or 书籍价格>=50"_qs);
        // B1, B2, B3 and B6 have 数据 in the title, and B4 comes in through its price of exactly 50.
        // B5 fits neither half.
        QCOMPARE(found(t.db(), f->compiled()),
                 (QStringList { u"B1"_qs, u"B2"_qs, u"B3"_qs, u"B4"_qs, u"B6"_qs }));

        // A date row; a caller without number fields refuses a number row.
        f->setFields(u"书籍资料"_qs, { u"书籍名称"_qs }, {}, { u"入库时间"_qs });
        f->FormShow();
        // With an empty number list there is no field to choose, so adding a number row stops at
        // the field check.
        f->Button2Click();
        QCOMPARE(rec->lastText(), u"查询字段不能为空！"_qs);
        child<QComboBox>(f, "ComboBox7")->setCurrentIndex(0);
        chooseOp(child<QComboBox>(f, "ComboBox8"), u"<"_qs);
        child<DateField>(f, "DateTimePicker1")->setDate(QDate(2024, 6, 1));
        f->Button5Click();
        f->BitBtn1Click();
        const QString q = TestDb::currentEngine() == TestDb::Engine::SQLite ? u"#"_qs : u"'"_qs;
        QCOMPARE(f->Condition, u"入库时间<"_qs + q + u"2024-06-01"_qs + q);
        // The June books are dated exactly 2024-06-01, so "<" leaves them out and the three
        // January books remain.
        QCOMPARE(found(t.db(), f->compiled()), (QStringList { u"B1"_qs, u"B4"_qs, u"B5"_qs }));
        // Deleting all rows, then accepting, is refused.
        f->FormShow();
        f->Button5Click();
        f->Button4Click();
        f->BitBtn1Click();
        QCOMPARE(rec->lastText(), u"查询条件不能为空！"_qs);
        QVERIFY(!f->Accepted);
    }
};

// Supplies main() and the application object that the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestCondition)
#include "tst_condition.moc"
