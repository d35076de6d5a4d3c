/*
 * Runs two data-driven Qt tests over the eight circulation desks in kDesks, passing a row index
 * from deskRows through QFETCH. One test builds a desk, shows it and checks its named children for
 * number, widget kind, visibility and read-only state. The other clicks the reader picker and, on
 * the three lending desks, the command that adds an item. init builds fresh data and registers the
 * reader picker window before either test opens a desk, and cleanup ends that state.
 */
#include <QtTest>

#include "DeskFixture.h"
#include "FakeDeskPickers.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/desks/bookxulendDlg.h"
#include "circulation/desks/qikanlendDlg.h"
#include "circulation/desks/qikanreturnDlg.h"
#include "circulation/desks/qikanxulenddlg.h"
#include "circulation/desks/yinxianglendDlg.h"
#include "circulation/desks/yinxiangreturnDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;

namespace {

const QDate kToday(2024, 3, 15);

using Make = std::function<DeskFrame *(const QSqlDatabase &)>;
// Wraps the constructor so that desks of different classes fit one table column. The lambda
// returns a raw pointer that the caller owns; both tests put it straight into a unique_ptr.
template <class Desk> Make make()
{
    return [](const QSqlDatabase &db) -> DeskFrame * { return new Desk(db); };
}

// The controls each desk names, as its window shows them: shown, hidden
// (never shown), and the line edits that are read-only (every other one
// can be typed into). The reader picker and the command beside the item
// number are what the renamed buttons must still do.
struct DeskNames
{
    const char *row;
    Make make;
    // The three lists hold object names separated by spaces. A read-only name counts only if it
    // also stands in shown or hidden, because the test walks those two and merely looks names up
    // in readOnly.
    const char *shown;
    const char *hidden;
    const char *readOnly;
    // The child name under which the desk holds the frame's SpeedButton5 member. On the periodical
    // lending desk this is "SpeedButton8", while the child called "SpeedButton5" there is the item
    // command.
    const char *readerPicker;
};

// A control left out of both lists goes unchecked, so a control added to a desk needs its name
// here. An edit missing from readOnly is asserted to be editable, as Edit1 is on each desk.
const DeskNames kDesks[] = {
    { "书籍借阅", make<TfrmbookLend>(),
      "Edit1 ComboBox1 Edit3 Edit4 Edit11 Edit5 Edit6 Edit10 Edit12 Image1 Edit7 Edit9 Edit8 ListView1 "
      "Label12 Label13 BitBtn1 BitBtn2 BitBtn3 BitBtn4 SpeedButton5 SpeedButton13 SpeedButton12 SpeedButton9",
      "SpeedButton1 SpeedButton8", "Edit3 Edit4 Edit5 Edit6 Edit10 Edit12", "SpeedButton5" },
    { "期刊借阅", make<Tfrmqikanlend>(),
      "Edit1 ComboBox1 Edit3 Edit4 Edit11 Edit5 Edit6 Edit10 Edit12 Image1 Edit7 Edit9 Edit8 ListView1 "
      "Label12 Label13 BitBtn1 BitBtn2 BitBtn3 BitBtn4 SpeedButton8 SpeedButton13 SpeedButton12 SpeedButton5",
      "SpeedButton1 SpeedButton9", "Edit3 Edit4 Edit5 Edit6 Edit10 Edit12", "SpeedButton8" },
    { "书籍续借", make<Tfrmbookxulend>(),
      "Edit1 Edit2 Edit3 Edit4 Edit5 Edit6 Edit10 Edit11 Edit12 Edit7 Image1 ListView1 Label12 Label13 "
      "BitBtn1 BitBtn2 BitBtn5 BitBtn3 BitBtn4 SpeedButton5 SpeedButton13",
      "SpeedButton1 SpeedButton8", "Edit2 Edit3 Edit4 Edit5 Edit6 Edit10 Edit12 Edit7", "SpeedButton5" },
    { "期刊续借", make<Tfrmqikanxulend>(),
      "Edit1 Edit2 Edit3 Edit4 Edit5 Edit6 Edit10 Edit11 Edit12 Edit7 Image1 ListView1 Label12 Label13 "
      "BitBtn1 BitBtn2 BitBtn5 BitBtn3 BitBtn4 SpeedButton5 SpeedButton13",
      "SpeedButton1 SpeedButton8", "Edit2 Edit3 Edit4 Edit5 Edit6 Edit10 Edit12 Edit7", "SpeedButton5" },
    { "书籍归还", make<Tfrmbookreturn>(),
      "Edit1 Edit7 SpeedButton3 Edit2 Edit3 Edit4 Edit10 Edit11 Image1 ListView1 Label6 Label9 Label15 "
      "SpeedButton2 Label12 Label13 BitBtn1 BitBtn2 BitBtn5 BitBtn3 BitBtn4 SpeedButton5 SpeedButton13",
      "SpeedButton1 SpeedButton8", "Edit2 Edit3 Edit4 Edit10", "SpeedButton5" },
    { "期刊归还", make<Tfrmqikanreturn>(),
      "Edit1 Edit7 SpeedButton3 Edit2 Edit3 Edit4 Edit10 Edit11 Image1 ListView1 Label6 Label9 Label15 "
      "SpeedButton2 Label12 Label13 BitBtn1 BitBtn2 BitBtn5 BitBtn3 BitBtn4 SpeedButton5 SpeedButton13",
      "SpeedButton1 SpeedButton8", "Edit2 Edit3 Edit4 Edit10", "SpeedButton5" },
    { "音像借阅", make<TfrmYinXiangLend>(),
      "Edit1 ComboBox1 SpeedButton8 SpeedButton13 Edit3 Edit4 Edit11 Edit5 Edit6 Edit10 Image1 Edit7 "
      "SpeedButton5 BitBtn1 SpeedButton6 BitBtn2 SpeedButton7 BitBtn3 SpeedButton10 BitBtn4 SpeedButton11 "
      "ListView1 Label12 Label13",
      "SpeedButton1 SpeedButton9 SpeedButton2", "Edit3 Edit4 Edit5 Edit6 Edit10", "SpeedButton8" },
    { "音像归还", make<TfrmYinXiangReturn>(),
      "Edit1 SpeedButton5 SpeedButton13 Edit7 SpeedButton3 Edit2 Edit3 Edit4 Edit11 Edit10 SpeedButton6 "
      "SpeedButton4 SpeedButton7 SpeedButton10 SpeedButton11 Image1 ListView1 Label12 Label13",
      "SpeedButton1 SpeedButton8", "Edit2 Edit3 Edit4 Edit10", "SpeedButton5" },
};

// Adjacent literals in the table are joined without a separator, so each piece that continues
// needs its trailing space. Without it "ListView1 " and "Label12" would become one name that
// matches no child.
QStringList names(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The kind a name's prefix stands for.
bool isOfItsKind(const QString &name, QObject *o)
{
    if (name.startsWith(u"Edit"))
        return qobject_cast<QLineEdit *>(o);
    if (name.startsWith(u"ComboBox"))
        return qobject_cast<QComboBox *>(o);
    if (name.startsWith(u"ListView"))
        return qobject_cast<QTreeWidget *>(o);
    if (name.startsWith(u"Image") || name.startsWith(u"Label"))
        return qobject_cast<QLabel *>(o);
    // BitBtn names must be push buttons, while SpeedButton names accept any abstract button, so
    // tool buttons pass there too.
    if (name.startsWith(u"BitBtn"))
        return qobject_cast<QPushButton *>(o);
    if (name.startsWith(u"SpeedButton"))
        return qobject_cast<QAbstractButton *>(o);
    // An unknown prefix fails the check, so a new kind of control in the table needs its own
    // branch above.
    return false;
}

} // namespace

// Every desk's controls carry the names their desk gives them, and the
// buttons a desk names otherwise than the frame still work by the mouse.
class TestDeskNames : public QObject, DeskTestState
{
    Q_OBJECT


    void deskRows()
    {
        QTest::addColumn<int>("desk");
        for (int i = 0; i < int(std::size(kDesks)); ++i)
            QTest::newRow(kDesks[i].row) << i;
    }

private slots:
    // Qt Test treats this as global data and repeats each test for each row added here, on top of
    // the test's own desk rows.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        begin(kToday);
        fixture::addType(db, u"学生"_qs, 3, 30, 2, u"0.5"_qs, u"1"_qs);
        // The periodical count and loan days are set apart from addType. There is no WHERE, so the
        // update reaches each reader type in the table.
        Db::exec(db, u"UPDATE \"读者类型\" SET \"杂志借出册数\" = 3, \"杂志借出天数\" = 7"_qs);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"读者类型"_qs, u"学生"_qs } });
        fixture::addBook(db, u"B001"_qs, u"红楼梦"_qs);
        fixture::addPeriodical(db, u"Q001"_qs, u"读者"_qs);
        fixture::addAudioVisual(db, u"YX01"_qs, u"光盘"_qs);
        LoginState::instance().OperatorName = u"王老师"_qs;
        WindowRegistry &r = WindowRegistry::instance();
        // The factory outlives init, so it captures a local copy of the handle by value; copies of
        // a QSqlDatabase share one connection.
        const QSqlDatabase given = db;
        r.addWindow(u"frmSelReader"_qs, [given] { return new TfrmSelReader(given); });
    }
    void cleanup() { end(); }

    void everyControlCarriesItsName_data() { deskRows(); }
    void everyControlCarriesItsName()
    {
        QFETCH(int, desk);
        const DeskNames &d = kDesks[desk];
        std::unique_ptr<DeskFrame> w(d.make(db));
        // isVisible is false for children of a window that was not shown, so without this the
        // shown list would fail and the hidden list would prove nothing.
        w->show();
        const QStringList readOnly = names(d.readOnly);
        for (const bool shown : { true, false }) {
            for (const QString &name : names(shown ? d.shown : d.hidden)) {
                // The search goes through all levels of children. Exactly one match is required,
                // so both a missing name and a name given twice fail, with the count in the
                // message.
                const QList<QWidget *> found = w->findChildren<QWidget *>(name);
                QVERIFY2(found.size() == 1, qPrintable(name + u": "_qs + QString::number(found.size())));
                QWidget *c = found.first();
                QVERIFY2(isOfItsKind(name, c),
                         qPrintable(name + u" is a "_qs + c->metaObject()->className()));
                QVERIFY2(c->isVisible() == shown, qPrintable(name));
                if (auto *e = qobject_cast<QLineEdit *>(c))
                    QVERIFY2(e->isReadOnly() == readOnly.contains(name), qPrintable(name));
            }
        }
        QVERIFY(w->findChild<QTimer *>(u"Timer1"_qs));
        // The frame's members are the desk's names, whatever the desk calls them.
        QCOMPARE(w->findChild<QWidget *>(QString::fromLatin1(d.readerPicker)),
                 static_cast<QWidget *>(w->SpeedButton5));
        // This asks the frame's member, not the child of that name: on the periodical and
        // audio-visual lending desks a child named "SpeedButton8" is visible, and it is the reader
        // picker.
        QVERIFY(!w->SpeedButton8->isVisible());
    }

    void renamedButtonsWorkByTheMouse_data() { deskRows(); }
    void renamedButtonsWorkByTheMouse()
    {
        QFETCH(int, desk);
        MessagesRecorder::Scope rec;
        const DeskNames &d = kDesks[desk];
        std::unique_ptr<DeskFrame> w(d.make(db));
        w->show();
        auto *picker = w->findChild<QAbstractButton *>(QString::fromLatin1(d.readerPicker));
        QVERIFY(picker);
        // The handler has to be in place before the click that opens the picker. It plays the
        // user's part by marking R001 as picked and accepting the dialog.
        ModalDriver::onNext<TfrmSelReader>([](TfrmSelReader *p) {
            p->Picked = true;
            p->SelectedNo = u"R001"_qs;
            p->accept();
        });
        QTest::mouseClick(picker, Qt::LeftButton);
        // Runs the event loop until the reader is set or the wait times out, so the desk may take
        // the choice over after the click has returned.
        QTRY_VERIFY(w->reader().has_value());
        QCOMPARE(w->reader()->number, u"R001"_qs);
        QCOMPARE(w->Edit1->text(), u"R001"_qs);

        // The command beside the item number on the lending desks.
        auto click = [&](const char *name) {
            auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
            QVERIFY(b && b->isVisible());
            QTest::mouseClick(b, Qt::LeftButton);
        };
        // The renewal and return desks match none of these casts and go straight to the message
        // check. The audio-visual desk takes its number from Edit7, the other two from the fake
        // picker, and each must end with one pending item.
        if (auto *lend = qobject_cast<TfrmYinXiangLend *>(w.get())) {
            lend->Edit7->setText(u"YX01"_qs);
            click("SpeedButton5");
            QCOMPARE(lend->pendingIds().size(), 1);
        } else if (auto *lend = qobject_cast<Tfrmqikanlend *>(w.get())) {
            pickers->number = u"Q001"_qs;
            click("SpeedButton5");
            QCOMPARE(lend->pendingIds().size(), 1);
        } else if (auto *lend = qobject_cast<TfrmbookLend *>(w.get())) {
            pickers->number = u"B001"_qs;
            click("SpeedButton9");
            QCOMPARE(lend->pendingIds().size(), 1);
        }
        // Any message without the information icon fails the row and prints its text; no messages
        // at all is also accepted.
        for (const auto &e : rec->entries)
            QVERIFY2(e.icon == Messages::Icon::Information, qPrintable(e.text));
    }
};

QTEST_MAIN(TestDeskNames)
#include "tst_desknames.moc"
