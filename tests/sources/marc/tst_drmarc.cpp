/*
 * Drives the two import windows through their buttons and checks the labels, the messages and the
 * rows that reach the database. A test queues file names and answers in the message recorder
 * first, because the dialogs are answered during the click. Button1 then opens a file, Button4
 * previews it, and Button5 imports into the catalogue or Button3 into the pre-catalogue, a
 * sequence the window insists on. Rows are read back in ID order, so the checks also cover the
 * order of storing. The command test does without the Fixture and goes through the window
 * registry.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "TestDb.h"
#include "catalogue/CatalogueFixture.h"
#include "core/WindowRegistry.h"
#include "core/grid/TfrmDaoChu.h"
#include "sources/RegisterSources.h"
#include "sources/marc/drMarcDlg.h"
#include "sources/marc/drMarcQkDlg.h"
#include "support/MarcBuilder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace sources;
using testsupport::buildMarcGbk;
using testsupport::dataField;

namespace {

// extra must already be field data made by dataField, not plain text. It becomes the last field,
// and an empty extraTag leaves it out.
QByteArray record(const QString &title, const QString &extraTag = {}, const QString &extra = {})
{
    QList<testsupport::MarcField> fields {
        { u"010"_qs, dataField(u"  "_qs, { { 'a', u"978-7-111-12345-6"_qs }, { 'd', u"CNY25.00"_qs } }) },
        { u"200"_qs, dataField(u"1 "_qs, { { 'a', title }, { 'f', u"张三"_qs } }) },
        { u"690"_qs, dataField(u"  "_qs, { { 'a', u"TP311"_qs } }) }
    };
    if (!extraTag.isEmpty())
        fields.append({ extraTag, extra });
    return buildMarcGbk(fields);
}

// NULL comes back as an empty string here, so a comparison with QString() holds for NULL and for
// empty text alike.
QStringList column(const QSqlDatabase &db, const QString &table, const QString &name)
{
    QSqlQuery q = Db::exec(
        db,
        u"SELECT %1 FROM %2 ORDER BY %3"_qs.arg(fixture::q(name), fixture::q(table), fixture::q(u"ID"_qs)));
    QStringList list;
    while (q.next())
        list.append(q.value(0).toString());
    return list;
}

// test is declared first because db is taken from it. The recorder's scope lasts as long as the
// fixture, so windows created after the fixture are gone before the recording ends.
struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    MessagesRecorder::Scope messages;
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { }

    // The name is fixed, so a second call in the same test replaces the earlier file. The returned
    // path still has to be queued in messages->fileNames for the open dialog to pick it.
    QString writeFile(const QByteArray &bytes) const
    {
        const QString path = test.dir() + u"/books.iso"_qs;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the MARC file");
        return path;
    }
};

// The texts the wait window shows while it is up.
class WaitTexts : public QObject
{
public:
    QStringList texts;
    // Installed on the application, this runs before an event is delivered and samples the wait
    // window's text at that moment. A text is kept when it differs from the last one, so repeats
    // collapse. Returning false lets the event go on to its receiver; true would swallow it.
    bool eventFilter(QObject *, QEvent *) override
    {
        if (TfrmDaoChu *w = TfrmDaoChu::current(); w && (texts.isEmpty() || texts.last() != w->text()))
            texts.append(w->text());
        return false;
    }
};

// Ends the run with the missing name instead of returning null, so callers can use the result
// directly.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

class TestDrMarc : public QObject
{
    Q_OBJECT
private slots:
    // Global data rows make the test functions run once per engine row, and Fixture asks
    // currentEngine for the one in turn.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void bothWindows()
    {
        Fixture t;
        TfrmDrMarc books(nullptr, t.db);
        books.show();
        QCOMPARE(books.objectName(), u"frmDrMarc"_qs);
        QCOMPARE(books.windowTitle(), u"导入图书marc数据"_qs);
        QVERIFY(books.windowState() & Qt::WindowMaximized);
        QCOMPARE(child<QPushButton>(&books, "Button3")->text(), u"导入Marc数据到预编库"_qs);
        // The three options start ticked, so tests that want them off must untick them.
        for (const char *name : { "CheckBox1", "CheckBox2", "CheckBox3" })
            QVERIFY(child<QCheckBox>(&books, name)->isChecked());
        QCOMPARE(child<QCheckBox>(&books, "CheckBox3")->text(), u"书籍自动编号"_qs);
        QCOMPARE(books.Label16->text(), u"未打开！"_qs);
        // One column per mapping row, captions in 序号 order.
        QAbstractItemModel *model = books.ListView3->model();
        QCOMPARE(model->columnCount(), fixture::count(t.db, u"marc"_qs));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"书籍名称"_qs);

        TfrmDrMarcQk periodicals(nullptr, t.db);
        periodicals.show();
        QCOMPARE(periodicals.windowTitle(), u"导入期刊Marc数据"_qs);
        // The periodicals window has neither the pre-catalogue button nor the second check box.
        // findChild is used directly because child would end the run on a missing widget.
        QVERIFY(!periodicals.findChild<QPushButton *>(u"Button3"_qs));
        QVERIFY(!periodicals.findChild<QCheckBox *>(u"CheckBox2"_qs));
        QCOMPARE(child<QCheckBox>(&periodicals, "CheckBox1")->text(), u"导入期刊价格"_qs);
        QCOMPARE(periodicals.ListView3->model()->columnCount(), fixture::count(t.db, u"marcqk"_qs));
        QCOMPARE(periodicals.ListView3->model()->headerData(1, Qt::Horizontal).toString(), u"标准ISSN"_qs);
        QVERIFY(t.messages->entries.isEmpty());
    }

    void stepsOutOfOrderAreRefused()
    {
        Fixture t;
        TfrmDrMarc w(nullptr, t.db);
        w.show();
        // With no file open, the preview button asks for the file, while both import buttons ask
        // for the preview.
        w.Button4->click();
        QCOMPARE(t.messages->lastText(), u"请先打开Marc数据！"_qs);
        w.Button5->click();
        QCOMPARE(t.messages->lastText(), u"请先预览Marc数据！"_qs);
        w.Button3->click();
        QCOMPARE(t.messages->lastText(), u"请先预览Marc数据！"_qs);
        w.Button1->click(); // the file dialog is cancelled
        QCOMPARE(w.Label16->text(), u"打开失败！"_qs);
        QCOMPARE(w.Label6->text(), u"0"_qs);
        QCOMPARE(t.messages->entries.last().kind, u"open"_qs); // and no message after it
    }

    void openPreviewImport()
    {
        Fixture t;
        // The width of 6 includes the prefix: A and 41 padded to five digits give A00041, and
        // three records reach A00043.
        fixture::setSystemInfo(t.db, { u"编号宽度"_qs, u"前置字符"_qs, u"后置字符"_qs, u"编号值"_qs },
                               { 6, u"A"_qs, QString(), 41 });
        TfrmDrMarc w(nullptr, t.db);
        w.show();
        t.messages->fileNames.enqueue(t.writeFile(record(u"甲"_qs) + record(u"乙"_qs) + record(u"丙"_qs)));
        WaitTexts wait;
        // The filter is in place for the opening click alone, so that texts.last() is the final
        // text of the cutting and not of a later step.
        qApp->installEventFilter(&wait);
        w.Button1->click();
        qApp->removeEventFilter(&wait);
        // The cutting counts its records on the wait window.
        QVERIFY2(wait.texts.contains(u"系统正在为MARC数据换行......"_qs), qPrintable(wait.texts.join(u'|')));
        QCOMPARE(wait.texts.last(), u"系统正在为MARC数据换行... 3"_qs);
        QCOMPARE(w.Label6->text(), u"3"_qs);
        QCOMPARE(w.Label16->text(), u"打开成功"_qs);
        QCOMPARE(t.messages->lastText(), u"Marc数据打开成功！请点击【预览Marc数据】按钮！"_qs);
        QCOMPARE(t.messages->entries.last().icon, Messages::Icon::Warning);
        w.Button4->click();
        QCOMPARE(w.Label7->text(), u"3"_qs);
        QCOMPARE(w.ListView3->model()->rowCount(), 3);
        QCOMPARE(w.ListView3->model()->index(1, 0).data().toString(), u"乙"_qs);
        w.Button4->click(); // again: the same rows
        QCOMPARE(w.ListView3->model()->rowCount(), 3);

        // The No must be queued before the click, since the question is asked and answered inside
        // it. The empty table afterwards shows that the refusal stopped the import.
        t.messages->answers.enqueue(Messages::Answer::No);
        w.Button5->click();
        QCOMPARE(t.messages->entries.last().text, u"是否确定导入Marc数据到数据库？"_qs);
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 0);

        // Shown again, the window keeps its rows for the import.
        w.hide();
        w.show();
        // Showing the window resets the count of opened records but not the preview, so the next
        // import works from rows whose file count reads 0.
        QCOMPARE(w.Label6->text(), u"0"_qs);
        QCOMPARE(w.ListView3->model()->rowCount(), 3);
        // No answer is queued this time, so the test relies on the recorder accepting the question
        // by itself.
        w.Button5->click();
        QCOMPARE(t.messages->lastText(), u"导入数据成功！共导入3条记录。"_qs);
        QCOMPARE(t.messages->entries.last().icon, Messages::Icon::Information);
        QCOMPARE(column(t.db, u"书籍资料"_qs, u"书籍编号"_qs),
                 (QStringList { u"A00041"_qs, u"A00042"_qs, u"A00043"_qs }));
        // All three records have class TP311, so the part after the slash counts from 1 to 3
        // within it.
        QCOMPARE(column(t.db, u"书籍资料"_qs, u"索书号"_qs),
                 (QStringList { u"TP311/1"_qs, u"TP311/2"_qs, u"TP311/3"_qs }));

        // The last entry is the result message, so the question is the one before it.
        w.Button3->click();
        QCOMPARE(t.messages->entries.at(t.messages->entries.size() - 2).text,
                 u"是否确定导入Marc数据到预编库？"_qs);
        QCOMPARE(fixture::count(t.db, u"书籍预编"_qs), 3);
    }

    void optionsReachTheImport()
    {
        Fixture t;
        TfrmDrMarc w(nullptr, t.db);
        w.show();
        // Three pieces: 甲 with two numbers, 乙 cut to 60 bytes and closed again with a terminator,
        // and 丙 without a number. The cut piece counts among the 3 opened records but not among
        // the 2 previewed ones.
        t.messages->fileNames.enqueue(
            t.writeFile(record(u"甲"_qs, u"905"_qs, dataField(u"  "_qs, { { 'b', u"B1,B2"_qs } }))
                        + record(u"乙"_qs).left(60) + "\x1d" + record(u"丙"_qs)));
        w.Button1->click();
        w.Button4->click();
        QCOMPARE(w.Label6->text(), u"3"_qs);
        QCOMPARE(w.Label7->text(), u"2"_qs);
        // With the boxes off, the price is stored as 0, 种次号 stays empty and the book numbers come
        // from subfield b of field 905.
        w.CheckBox1->setChecked(false);
        w.CheckBox2->setChecked(false);
        w.CheckBox3->setChecked(false);
        w.Button5->click();
        // 丙 has no number, the middle record could not be read: not "success".
        const MessagesRecorder::Entry end = t.messages->entries.last();
        QCOMPARE(end.icon, Messages::Icon::Warning);
        QVERIFY2(end.text.startsWith(u"导入数据完成：成功导入2条记录，2条记录导入失败！"_qs),
                 qPrintable(end.text));
        // Both rows come from 甲. In ID order B2 stands before B1, so the list "B1,B2" is stored
        // from its end.
        QCOMPARE(column(t.db, u"书籍资料"_qs, u"书籍编号"_qs), (QStringList { u"B2"_qs, u"B1"_qs }));
        QCOMPARE(column(t.db, u"书籍资料"_qs, u"书籍价格"_qs), (QStringList { u"0"_qs, u"0"_qs }));
        QCOMPARE(column(t.db, u"书籍资料"_qs, u"种次号"_qs), (QStringList { QString(), QString() }));

        // Manual numbers need a number column.
        Db::exec(t.db,
                 u"DELETE FROM %1 WHERE %2 = '书籍编号'"_qs.arg(fixture::q(u"marc"_qs),
                                                                fixture::q(u"导入数据库字段"_qs)));
        // The window is shown again after the number row has left the mapping. The refusal below
        // also needs CheckBox3 still unticked from before.
        w.hide();
        w.show();
        t.messages->fileNames.enqueue(t.writeFile(record(u"丁"_qs)));
        w.Button1->click();
        w.Button4->click();
        w.Button5->click();
        QCOMPARE(t.messages->lastText(), u"系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"_qs);
        // Still the two rows of the first import, so the refused one added nothing.
        QCOMPARE(fixture::count(t.db, u"书籍资料"_qs), 2);
    }

    void commandsOpenTheWindows()
    {
        // The registry is one shared instance, so it is emptied before the test and again at its
        // end to keep the registrations from reaching other tests.
        WindowRegistry::instance().reset();
        sources::registerAll();
        MessagesRecorder::Scope messages; // the windows have no database here
        for (const auto &[command, name] :
             { std::pair { u"Marc1"_qs, u"frmDrMarc"_qs }, std::pair { u"Marc2"_qs, u"frmDrMarcQk"_qs } }) {
            QVERIFY(WindowRegistry::instance().hasCommand(command));
            // A QPointer turns null when its widget is deleted, so the check after run shows both
            // that a modal window came up and that it still exists once closed.
            QPointer<QWidget> shown;
            // run does not return while the modal window is open. The timer is therefore set
            // beforehand and fires inside the window's own event loop, where it notes the window
            // and rejects it; without it the test would hang.
            QTimer::singleShot(0, [&] {
                shown = QApplication::activeModalWidget();
                if (shown)
                    static_cast<QDialog *>(shown.data())->reject();
            });
            QVERIFY(WindowRegistry::instance().run(command));
            QVERIFY(shown);
            QCOMPARE(shown->objectName(), name);
            QCOMPARE(WindowRegistry::instance().existing(name), shown.data());
        }
        // The names matched above; the casts check that the right classes stand behind them.
        QVERIFY(qobject_cast<TfrmDrMarc *>(WindowRegistry::instance().existing(u"frmDrMarc"_qs)));
        QVERIFY(qobject_cast<TfrmDrMarcQk *>(WindowRegistry::instance().existing(u"frmDrMarcQk"_qs)));
        WindowRegistry::instance().reset();
    }
};

// Widgets need a QApplication, which this macro creates. The moc include has to follow because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDrMarc)
#include "tst_drmarc.moc"
