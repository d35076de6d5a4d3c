#include <QtTest>

#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "catalogue/RegisterCatalogue.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/desks/DeskBookPickers.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/booklendokDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/desks/qikanlendDlg.h"
#include "circulation/money/addfkDlg.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/selreaderDlg.h"
#include "core/Db.h"
#include "core/WindowRegistry.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWindow>

#include <memory>

using circulation::DeskBookPickers;
using circulation::ItemKind;

// The desks stay on top of the other windows, so what they open (the reader
// and book pickers, the loans viewer, the deposit deduction) is transient
// for the desk that opened it: the window manager shows it above that desk.
namespace {

template <class T> QDialog *desk(const char *name)
{
    QDialog *d = WindowRegistry::instance().get<T>(QString::fromLatin1(name));
    if (!d)
        return nullptr;
    d->show();
    if (!QTest::qWaitForWindowActive(d))
        return nullptr;
    return d;
}

// The window the next dialog of type T is transient for, once `open` has
// shown it; the dialog is closed again.
template <class T> QWindow *ownerOf(const std::function<void()> &open)
{
    QWindow *owner = nullptr;
    bool shown = false;
    ModalDriver::onNext<T>([&](T *dialog) {
        shown = true;
        owner = dialog->windowHandle()->transientParent();
        dialog->reject();
    });
    open();
    if (!shown)
        qWarning("the dialog was not shown");
    return owner;
}

} // namespace

class TestDeskPickers : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellHome> h;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        h = std::make_unique<ShellHome>(TestDb::currentEngine());
        // The back office, as the program loads it after the log-in form.
        catalogue::registerAll();
        circulation::registerAll();
        Db::exec(h->db(),
                 QStringLiteral(R"(INSERT INTO "读者资料" ("读者编号", "读者姓名", "读者状态", "无限制")
                                   VALUES (?, ?, ?, ?))"),
                 { u"R001"_qs, u"张三"_qs, u"正常"_qs, u"是"_qs });
    }
    void cleanup() { h.reset(); }

    void lendingDeskOwnsWhatItOpens()
    {
        MessagesRecorder::Scope rec;
        auto *lend = qobject_cast<TfrmbookLend *>(desk<TfrmbookLend>("frmbookLend"));
        QVERIFY(lend);
        QVERIFY(lend->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QWindow *own = lend->windowHandle();

        QCOMPARE(ownerOf<TfrmSelReader>([&] { QTest::mouseClick(lend->SpeedButton5, Qt::LeftButton); }), own);
        QCOMPARE(ownerOf<TfrmSelBookLd>([&] { QTest::mouseClick(lend->SpeedButton9, Qt::LeftButton); }), own);
        QCOMPARE(ownerOf<TfrmSelBook>([&] {
                     DeskBookPickers::current()->chooseBook(
                         lend->Edit7, h->db(), QStringLiteral(R"(SELECT * FROM "书籍资料")"), {});
                 }),
                 own);
        QTest::keyClicks(lend->Edit1, u"R001"_qs);
        QTest::keyClick(lend->Edit1, Qt::Key_Return);
        QCOMPARE(ownerOf<TfrmbookLendOk>([&] { QTest::mouseClick(lend->SpeedButton12, Qt::LeftButton); }),
                 own);

        auto *periodicals = qobject_cast<Tfrmqikanlend *>(desk<Tfrmqikanlend>("frmqikanlend"));
        QVERIFY(periodicals);
        QCOMPARE(
            ownerOf<TfrmSelQikanLd>([&] { QTest::mouseClick(periodicals->SpeedButton9, Qt::LeftButton); }),
            periodicals->windowHandle());
        QVERIFY(rec->entries.isEmpty());
    }

    // The deduction a return desk hands to the deposit dialog shows above
    // that desk; the reader picker opened later from a window that is no
    // desk is tied to that window instead.
    void otherWindowsOwnTheirsToo()
    {
        MessagesRecorder::Scope rec;
        QDialog *back = desk<Tfrmbookreturn>("frmbookreturn");
        QVERIFY(back);
        QCOMPARE(ownerOf<TfrmReaderCz>([] { TfrmReaderCz::deduct(u"R001"_qs, u"1.00"_qs, QString()); }),
                 back->windowHandle());

        auto *fine = qobject_cast<TfrmAddFk *>(desk<TfrmAddFk>("frmAddFk"));
        QVERIFY(fine);
        QCOMPARE(ownerOf<TfrmSelReader>([&] { QTest::mouseClick(fine->SpeedButton5, Qt::LeftButton); }),
                 fine->windowHandle());
    }
};

QTEST_MAIN(TestDeskPickers)
#include "tst_deskpickers.moc"
