/*
 * Exercises four small windows on a temporary database: the list of reader types, the dialog that
 * adds or edits a type, the picker that returns a reader number, and the viewer of a reader's
 * loans. The modal ones are steered by a ModalDriver callback registered just before the opening
 * call; the callback works the controls and must close the dialog so that the call returns. Values
 * needed afterwards are copied out of the callback into locals. Results are checked in the grids,
 * in the recorded messages and in the stored rows.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ReaderFixture.h"
#include "TestDb.h"
#include "circulation/desks/booklendokDlg.h"
#include "circulation/readers/ReaderTypes.h"
#include "circulation/readers/addrdtypeDlg.h"
#include "circulation/readers/readertypeDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridBandHeader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using circulation::ReaderTypes;

namespace {

// The result follows the grid's order and holds one entry per loaded row; an empty grid gives an
// empty list.
QStringList column(DBGridEh *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->loadedRows(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

} // namespace

// The reader types list with its dialog, the reader picker and the loans viewer.
class TestReaderPickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;

private slots:
    // Supplies the engines as global data, so each test below runs once for every engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
        WindowRegistry::instance().reset();
    }
    void cleanup()
    {
        // Windows, then the local handle, then the database: each step lets go of something that
        // the next one destroys.
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        db = QSqlDatabase();
        t.reset();
    }

    // Covers a refused save, a good one and a duplicate. The new database holds just the seeded
    // type 普通读者, so the list starts with one row and must end with two.
    void addingATypeThroughTheDialog()
    {
        MessagesRecorder::Scope rec;
        Tfrmreadertype list(db);
        list.FormShow();
        QCOMPARE(column(list.DBGridEh1, u"类型名称"_qs), QStringList { u"普通读者"_qs });

        // An empty name keeps the dialog open; then a name, numbers left as preset.
        ModalDriver::onNext<TfrmAddRdType>([&](TfrmAddRdType *d) {
            QCOMPARE(d->windowTitle(), u"添加读者类型"_qs);
            QCOMPARE(d->DBComboBox1->currentText(), u"否"_qs);
            // Pressing save without a name must give a message and leave the same dialog usable,
            // because the steps after it complete the entry there.
            d->BitBtn1Click();
            QVERIFY(d->isVisible());
            d->DBEdit1->setText(u"教工"_qs);
            d->numberEdits[4]->setText(u"0.05"_qs); // 书籍每日租金
            d->BitBtn1Click();
        });
        list.Button2Click();
        // One message in all: the successful second save adds none.
        QCOMPARE(rec->texts(), QStringList { u"请输入读者类型名称！"_qs });
        const auto added = ReaderTypes::find(db, u"教工"_qs);
        QVERIFY(added);
        // Number fields that were left alone are stored as zero, not as null or as a refusal.
        QCOMPARE(added->bookQuota, 0);
        QCOMPARE(added->periodicalRenewDays, 0);
        // Money is compared as an exact decimal; a double would not hold 0.05 exactly.
        QCOMPARE(added->bookRent, *Money::parse(u"0.05"_qs));
        QCOMPARE(added->unlimited, u"否"_qs);
        QCOMPARE(list.currentName(), u"教工"_qs);

        // A name another type has: the database's refusal, the dialog stays.
        rec->clear();
        // Taken inside the callback, because the dialog is closed by the time Button2Click
        // returns.
        bool stayed = false;
        ModalDriver::onNext<TfrmAddRdType>([&](TfrmAddRdType *d) {
            d->DBEdit1->setText(u"普通读者"_qs);
            d->BitBtn1Click();
            stayed = d->isVisible();
            // The refused save left the dialog open, so it has to be cancelled here to end the
            // modal loop.
            d->BitBtn2Click();
        });
        list.Button2Click();
        QVERIFY(stayed);
        // Exactly one entry: the database error is reported once, with the error icon and no
        // further notice.
        QCOMPARE(rec->entries.size(), 1);
        QCOMPARE(rec->entries.at(0).icon, Messages::Icon::Error);
        QCOMPARE(ReaderTypes::all(db).size(), 2);
    }

    // Readers hold the type's name as plain text. Editing changes the type's own row, and deleting
    // it is allowed although R1 still uses the name.
    void editAndDeleteATypeThatReadersName()
    {
        MessagesRecorder::Scope rec;
        fixture::addReader(db, u"R1"_qs, u"甲"_qs, { { u"读者类型"_qs, u"普通读者"_qs } });
        Tfrmreadertype list(db);
        list.FormShow();
        list.DBGridEh1->setCurrentRow(0);
        ModalDriver::onNext<TfrmAddRdType>([&](TfrmAddRdType *d) {
            QCOMPARE(d->windowTitle(), u"修改读者类型"_qs);
            // The first number field is the book quota, preset to 5 in the seeded type; the 9
            // typed here is read back as bookQuota.
            QCOMPARE(d->numberEdits[0]->text(), u"5"_qs);
            d->numberEdits[0]->setText(u"9"_qs);
            d->DBComboBox1->setCurrentText(u"是"_qs);
            d->BitBtn1Click();
        });
        list.Button4Click();
        QCOMPARE(ReaderTypes::find(db, u"普通读者"_qs)->bookQuota, 9);
        QVERIFY(ReaderTypes::find(db, u"普通读者"_qs)->isUnlimited());

        // The first attempt is declined and must change nothing; the second has no queued answer
        // and goes through.
        rec->answers.enqueue(Messages::Answer::No);
        list.Button5Click();
        QVERIFY(ReaderTypes::find(db, u"普通读者"_qs));
        list.Button5Click();
        QCOMPARE(rec->entries.last().text, u"是否确定删除当前读者类型？"_qs);
        QVERIFY(!ReaderTypes::find(db, u"普通读者"_qs));
        QCOMPARE(list.DBGridEh1->loadedRows(), 0);
        // The reader keeps the name.
        QCOMPARE(Db::scalar(db, u"SELECT \"读者类型\" FROM \"读者资料\""_qs).toString(), u"普通读者"_qs);
    }

    // A double click picks a row only while Button1 is visible. The list is shown first, since the
    // result is read from whether it closes and from Picked.
    void doubleClickPicksOnlyWithThePickButton()
    {
        Tfrmreadertype list(db);
        list.Button1->hide();
        list.show();
        list.DBGridEh1->setCurrentRow(0);
        list.DBGridEh1DblClick();
        QVERIFY(list.isVisible());
        QVERIFY(!list.Picked);
        list.Button1->show();
        list.DBGridEh1DblClick();
        QVERIFY(!list.isVisible());
        QVERIFY(list.Picked);
        QCOMPARE(list.currentName(), u"普通读者"_qs);
    }

    // Titles have two levels, a band over several columns and the column's own caption. Both are
    // measured in the header's font against the rectangles they are painted in.
    void typeGridShowsBothLevelsOfItsTitlesWhole()
    {
        Tfrmreadertype list(db);
        list.show();
        // Column widths are only final after the window has been laid out and exposed, so
        // measuring earlier would test the wrong sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *h = qobject_cast<GridBandHeader *>(list.DBGridEh1->horizontalHeader());
        QVERIFY(h);
        const QFontMetrics fm(h->font());
        QStringList bands;
        for (int c = 0; c < h->count(); ++c) {
            const QString title = h->model()->headerData(c, Qt::Horizontal).toString();
            const GridBandHeader::Levels l = GridBandHeader::levels(title);
            QVERIFY2(fm.horizontalAdvance(l.own) < h->ownRect(c).width(), qPrintable(title));
            if (l.band.isEmpty())
                continue;
            QVERIFY2(fm.horizontalAdvance(l.band) < h->bandRect(c).width(), qPrintable(title));
            // A band is counted at its first column only. Six neighbouring columns under 书籍 thus
            // give the single entry 书籍6, and a band broken in two would show up as two entries.
            if (h->bandOf(c).first() == c)
                bands << l.band + QString::number(h->bandOf(c).size());
        }
        // 书籍 and 期刊 each over their six columns; 类型名称 and 无限制 stand alone.
        QCOMPARE(bands, (QStringList { u"书籍6"_qs, u"期刊6"_qs }));
        QVERIFY(h->bandOf(0).isEmpty());
        QVERIFY(h->bandOf(h->count() - 1).isEmpty());
    }

    // Walks the whole tab ring forwards and backwards and compares object names, so a field added
    // to the dialog has to be added to the expected list as well.
    void typeDialogTabsThroughItsFieldsInOrder()
    {
        TfrmAddRdType d(db);
        d.startAdd();
        d.show();
        // Keyboard focus belongs to the active window; without activation focusWidget() could be
        // null and the key clicks would go nowhere.
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), d.DBEdit1);
        // Name, the quotas and days, 无限制, the rates, the renewals, then the buttons.
        QStringList expected { u"DBEdit1"_qs };
        // Gives DBEdit2 to DBEdit5, then the combo box, then DBEdit6 to DBEdit13.
        for (int i = 2; i <= 13; ++i) {
            if (i == 6)
                expected << u"DBComboBox1"_qs;
            expected << u"DBEdit"_qs + QString::number(i);
        }
        // The name field is listed again at the end because Tab wraps from the last button to the
        // first field. That makes 17 entries, reached with 16 key presses.
        expected << u"BitBtn1"_qs << u"BitBtn2"_qs << u"DBEdit1"_qs;
        // Starts from whatever has the focus and records it first, so the list it returns is as
        // long as expected.
        auto walk = [&](Qt::KeyboardModifiers modifiers) {
            QStringList seen { QApplication::focusWidget()->objectName() };
            for (int i = 1; i < expected.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                seen << QApplication::focusWidget()->objectName();
            }
            return seen;
        };
        QCOMPARE(walk(Qt::NoModifier), expected);
        // The forward walk ended on DBEdit1, which is also where the reversed list begins, so the
        // focus needs no reset.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(walk(Qt::ShiftModifier), expected);

        // Enter and the arrow keys stay in the field: this dialog has no
        // field-to-field keys.
        for (QWidget *field :
             { static_cast<QWidget *>(d.DBEdit1), static_cast<QWidget *>(d.numberEdits[3]) }) {
            field->setFocus();
            for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Down, Qt::Key_Up }) {
                QTest::keyClick(field, key);
                QCOMPARE(QApplication::focusWidget(), field);
            }
        }
        // Return did not press a default button either, or the dialog would have saved or closed.
        QVERIFY(d.isVisible());
    }

    // One picker object is opened twice, once to choose and once to cancel, so the second half
    // also shows that Picked starts out false again.
    void pickerSearchesAndHandsBackTheNumber()
    {
        fixture::addReader(db, u"R002"_qs, u"李四"_qs, { { u"读者性别"_qs, u"女"_qs } });
        fixture::addReader(db, u"R001"_qs, u"张三"_qs, { { u"读者性别"_qs, u"男"_qs } });
        fixture::addReader(db, u"R003"_qs, u"王五"_qs);
        TfrmSelReader picker(db);
        QLineEdit callerEdit;

        // Shown: everyone by number; a search; choosing the current row.
        ModalDriver::onNext<TfrmSelReader>([&](TfrmSelReader *p) {
            QCOMPARE(p->ComboBox1->currentText(), u"读者编号"_qs);
            QCOMPARE(p->ComboBox2->currentText(), u"模糊匹配"_qs);
            QCOMPARE(column(p->DBGridEh1, u"读者编号"_qs),
                     (QStringList { u"R001"_qs, u"R002"_qs, u"R003"_qs }));
            // R003 has no sex recorded. In SQL a null is not different from 男, so the search by <>
            // returns R002 alone.
            p->ComboBox1->setCurrentText(u"读者性别"_qs);
            p->ComboBox2->setCurrentText(u"<>"_qs);
            p->Edit1->setText(u"男"_qs);
            p->SpeedButton3Click();
            QCOMPARE(column(p->DBGridEh1, u"读者编号"_qs), QStringList { u"R002"_qs });
            p->SpeedButton1Click();
        });
        // The returned optional holds the number of the chosen row; cancelling returns an empty
        // one.
        QCOMPARE(picker.pickBelowWith(&callerEdit), std::optional<QString>(u"R002"_qs));

        // Choosing on an empty result keeps the picker open; cancel then.
        bool stayedOpen = false;
        ModalDriver::onNext<TfrmSelReader>([&](TfrmSelReader *p) {
            QVERIFY(!p->Picked);
            p->Edit1->setText(u"没有此人"_qs);
            p->SpeedButton3Click();
            // With no rows there is nothing to hand back, so the choose button must leave the
            // picker open.
            p->SpeedButton1Click();
            stayedOpen = p->isVisible();
            p->SpeedButton2Click();
        });
        QVERIFY(!picker.pickBelowWith(&callerEdit));
        QVERIFY(stayedOpen);
        QVERIFY(!picker.Picked);
    }

    // The viewer reads the number from the desk's edit field, and the flag selects which loans it
    // shows: false for books in DBGridEh1, true for periodicals in DBGridEh2.
    void loansViewerShowsTheDesksReader()
    {
        MessagesRecorder::Scope rec;
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        fixture::addReader(db, u"R002"_qs, u"李四"_qs);
        fixture::lend(db, false, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"红楼梦"_qs));
        fixture::lend(db, false, u"R002"_qs, fixture::addBook(db, u"B2"_qs, u"水浒传"_qs));
        fixture::lend(db, true, u"R001"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"读者"_qs));
        TfrmbookLendOk viewer(db);
        QLineEdit deskEdit;

        deskEdit.setText(u"  "_qs);
        // No callback is registered here, since a blank number must stop the viewer before it
        // opens.
        viewer.showLoansWith(&deskEdit, false);
        QCOMPARE(rec->texts(), QStringList { u"请先输入读者编号！"_qs });
        QVERIFY(!viewer.isVisible());

        deskEdit.setText(u"R001"_qs);
        QStringList books;
        bool periodicalGridHidden = false;
        ModalDriver::onNext<TfrmbookLendOk>([&](TfrmbookLendOk *v) {
            books = column(v->DBGridEh1, u"书籍名称"_qs);
            // Read while the viewer is open; once it is closed both grids would count as not
            // visible.
            periodicalGridHidden = !v->DBGridEh2->isVisible();
            v->reject();
        });
        viewer.showLoansWith(&deskEdit, false);
        QCOMPARE(books, QStringList { u"红楼梦"_qs });
        QVERIFY(periodicalGridHidden);

        QStringList periodicals;
        ModalDriver::onNext<TfrmbookLendOk>([&](TfrmbookLendOk *v) {
            periodicals = column(v->DBGridEh2, u"期刊名称"_qs);
            v->reject();
        });
        viewer.showLoansWith(&deskEdit, true);
        QCOMPARE(periodicals, QStringList { u"读者"_qs });

        // A reader without loans: an empty grid with a zero count.
        deskEdit.setText(u"R002"_qs);
        // Preset to a text the footer cannot give, so the check fails if the callback is not run.
        // R002 has a book but no periodical, hence the empty periodicals grid.
        QString count = u"unset"_qs;
        ModalDriver::onNext<TfrmbookLendOk>([&](TfrmbookLendOk *v) {
            count = v->DBGridEh2->footerText(0);
            QCOMPARE(v->DBGridEh2->loadedRows(), 0);
            v->reject();
        });
        viewer.showLoansWith(&deskEdit, true);
        QCOMPARE(count, u"0"_qs);

        // ... and zero totals on either grid, in the column's format.
        fixture::addReader(db, u"R003"_qs, u"王五"_qs);
        deskEdit.setText(u"R003"_qs);
        for (const bool periodical : { false, true }) {
            QStringList footers;
            ModalDriver::onNext<TfrmbookLendOk>([&](TfrmbookLendOk *v) {
                DBGridEh *g = periodical ? v->DBGridEh2 : v->DBGridEh1;
                footers = periodical ? QStringList { g->footerText(0), g->footerText(8), g->footerText(14) }
                                     : QStringList { g->footerText(3), g->footerText(5) };
                v->reject();
            });
            viewer.showLoansWith(&deskEdit, periodical);
            // Sums over no rows must read as a formatted zero, 0.00 for the amounts and 0 for the
            // counts, and not as blank cells.
            QCOMPARE(footers,
                     periodical ? (QStringList { u"0"_qs, u"0.00"_qs, u"0"_qs })
                                : (QStringList { u"0"_qs, u"0.00"_qs }));
        }
    }
};

QTEST_MAIN(TestReaderPickers)
#include "tst_readerpickers.moc"
