/*
 * Takes one library from an empty folder to its fine totals in a single test, run once for each
 * database engine row that TestDb adds. The setup tool makes the home as a separate process; after
 * that Tdm opens the database in this process, the register calls fill WindowRegistry, and the
 * forms are driven by commands, key presses and direct calls of their handlers. Each stage needs
 * the one before: the book numbers read after the import are lent, renewed and returned, and the
 * figures follow from that. The clock is set by hand, so loans grow old without waiting. A modal
 * form needs its handler queued in ModalDriver before the command that opens it.
 */
#include <QtTest>

#include "MarcBuilder.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "TestDb.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "circulation/desks/booklendDlg.h"
#include "circulation/desks/bookreturnDlg.h"
#include "circulation/desks/bookxulendDlg.h"
#include "circulation/money/readerczDlg.h"
#include "circulation/readers/addreaderDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Money.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "reports/RegisterReports.h"
#include "reports/statistics/fakuanDlg.h"
#include "reports/statistics/todayDlg.h"
#include "shell/RegisterShell.h"
#include "shell/Skins.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"
#include "sources/RegisterSources.h"
#include "sources/marc/MarcImport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The later days are counted from this one. Day 40 falls in the next year, so the loans also cross
// a year's end.
const QDate kDay(2026, 12, 1);
// The first check of the day's figures has this number as the text "1000"; change both together.
const int kRecords = 1000;

void setDay(const QDate &day)
{
    Clock::setNow(QDateTime(day, QTime(10, 0)));
}

// Each record has its own control number and ISBN. Adding 10000 keeps the middle part at five
// digits: record 1 gets 978-7-111-10001-0 and record 1000 gets 978-7-111-11000-0.
QByteArray marcFile()
{
    QByteArray file;
    for (int i = 1; i <= kRecords; ++i) {
        using testsupport::dataField;
        file += testsupport::buildMarcGbk({
            { u"001"_s, u"CAL%1"_s.arg(i) },
            { u"010"_s,
              dataField(u"  "_s, { { 'a', u"978-7-111-%1-0"_s.arg(10000 + i) }, { 'd', u"CNY25.00"_s } }) },
            { u"200"_s, dataField(u"1 "_s, { { 'a', u"第%1本书"_s.arg(i) }, { 'f', u"作者"_s } }) },
            { u"210"_s, dataField(u"  "_s, { { 'a', u"北京"_s }, { 'c', u"清华大学出版社"_s } }) },
            { u"690"_s, dataField(u"  "_s, { { 'a', u"TP311"_s } }) },
        });
    }
    return file;
}

// The handler is queued first, since runCommand comes back only when the modal form has closed; by
// then the list is filled. If the form never opens, the list stays empty and the comparison fails.
// The order is books, readers, loans, returns and fines.
QStringList todayFigures()
{
    QStringList shown;
    ModalDriver::onNext<TfrmToday>([&](TfrmToday *w) {
        shown = { w->Edit1->text(), w->Edit3->text(), w->Edit4->text(), w->Edit5->text(), w->Edit8->text() };
        w->reject();
    });
    frmmain()->runCommand(u"SpeedButton23"_s);
    return shown;
}

// Setting the text sends no key event, so Return is pressed as well to make the desk take the
// entry.
void enter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// The whole program as a library would start with it: a home made by the
// installation tool, a catalogue imported from MARC, readers, lending,
// renewing and returning at the desks, and the day's figures and totals.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Runs after each engine's row, also when a check has failed and left the test early, so the
    // next row does not inherit windows, skins or a set clock.
    void cleanup()
    {
        WindowRegistry::instance().destroyWindows();
        WindowRegistry::instance().reset();
        Skins::clear();
        Clock::reset();
    }

    void aLibraryDay()
    {
        const bool pg = TestDb::currentEngine() == TestDb::Engine::PostgreSQL;
        QTemporaryDir tmp;
        const QString home = tmp.filePath(u"图书馆"_s);
        QFile pw(tmp.filePath(u"pw"_s));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        // The newline ends the line in the file and is not part of the password, which is typed
        // without it at the log-in.
        pw.write("馆长的口令\n");
        pw.close();
        QStringList args {
            u"init"_s,          home,        u"--operator"_s, u"馆长"_s, u"--password-file"_s, pw.fileName(),
            u"--hash-limits"_s, u"minimum"_s
        };
        // The random part keeps two runs on one server apart. The guard is made before the tool
        // runs, so a tool that fails halfway still has its database dropped. It is also declared
        // before the data module and the connection, and so runs after they are gone; PostgreSQL
        // refuses to drop a database that is in use.
        const QString database = u"tsg_e2e_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        auto dropDatabase = qScopeGuard([&] {
            if (pg)
                TestDb::dropPgDatabase(database);
        });
        if (pg) {
            const TestDb::PgServer s = TestDb::pgServer();
            QFile spw(tmp.filePath(u"spw"_s));
            QVERIFY(spw.open(QIODevice::WriteOnly));
            spw.write(s.password.toUtf8() + '\n');
            spw.close();
            // Host and port are joined by a comma, such as "localhost,5432".
            args << u"--server"_s << s.host + u',' + QString::number(s.port) << u"--user"_s << s.user
                 << u"--server-password-file"_s << spw.fileName() << u"--database"_s << database
                 << u"--no-catalogues"_s;
        }
        QProcess tool;
        tool.start(QStringLiteral(TSG_BINARY_DIR "/tools/setup/tushuguan-setup"), args);
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

        // The program starts on that home.
        setDay(kDay);
        // The settings are loaded from the home, so its folder has to be set first.
        Home::setDir(home);
        QVERIFY(InstallSettings::instance().load());
        MessagesRecorder::Scope rec;
        auto dm = std::make_unique<Tdm>();
        dm->DataModuleCreate();
        const QSqlDatabase db = dm->ADOConnection1();
        QVERIFY(db.isOpen());
        // Emptied before the modules register their windows, and the windows are made only after
        // all five have done so.
        WindowRegistry::instance().reset();
        shell::registerAll();
        catalogue::registerAll();
        circulation::registerAll();
        sources::registerAll();
        reports::registerAll();
        WindowRegistry::instance().createStartupWindows();
        Tfrmlogin *login = frmlogin();
        login->show();
        auto *names = login->findChild<QComboBox *>(u"ComboBox1"_s);
        // If the operator is not in the list, findText gives -1, which clears the choice.
        names->setCurrentIndex(names->findText(u"馆长"_s));
        login->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"馆长的口令"_s);
        login->BitBtn1Click();
        Tfrmmain *main = frmmain();
        QVERIFY(main && main->isVisible());
        rec->clear();

        // 1,000 MARC records into books.
        sources::MarcImporter importer(db, sources::MarcImportKind::Books);
        const sources::MarcPreview preview
            = sources::MarcImporter::preview(sources::splitMarcRecords(marcFile()), importer.readMapping());
        const sources::MarcImportResult imported = importer.import(preview, sources::MarcTarget::Books, {});
        QCOMPARE(imported.stored, kRecords);
        QCOMPARE(imported.failed(), 0);
        QStringList numbers;
        // Ordered by ID, so that positions in the list are stable: 0 to 2 go to R100 and 3 goes to
        // R101 below.
        QSqlQuery q = Db::exec(db, u"SELECT \"书籍编号\" FROM \"书籍资料\" ORDER BY \"ID\""_s);
        while (q.next())
            numbers << q.value(0).toString();
        QCOMPARE(numbers.size(), kRecords);
        // A set drops duplicates, so an equal size proves that no two books share a number.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), kRecords);

        // Two readers through "新增读者", the first with a deposit of 50.
        for (const auto &[number, name, deposit] :
             { std::tuple { u"R100"_s, u"张三"_s, u"50"_s }, std::tuple { u"R101"_s, u"李四"_s, u"0"_s } }) {
            // Copies: clang before 16 cannot capture structured bindings.
            ModalDriver::onNext<TfrmAddreader>(
                [number = number, name = name, deposit = deposit](TfrmAddreader *d) {
                    d->DBEdit1->setText(number);
                    d->DBEdit2->setText(name);
                    d->DBEdit4->setText(u"普通读者"_s);
                    d->DBEdit6->setText(deposit);
                    d->BitBtn1Click();
                });
            // Queued before the command, because the question comes up while runCommand is still
            // running.
            rec->answers.enqueue(Messages::Answer::No);
            QVERIFY(main->runCommand(u"N33"_s));
        }

        // The lending desk: three books to 张三, one to 李四.
        QVERIFY(main->runCommand(u"N23"_s));
        auto *lend = qobject_cast<TfrmbookLend *>(WindowRegistry::instance().existing(u"frmbookLend"_s));
        QVERIFY(lend && lend->isVisible());
        // mid(0, 3) takes positions 0 to 2 and mid(3, 1) position 3: four loans in all, the "4" in
        // the day's figures.
        for (const auto &[reader, books] :
             { std::pair { u"R100"_s, numbers.mid(0, 3) }, std::pair { u"R101"_s, numbers.mid(3, 1) } }) {
            enter(lend->Edit1, reader);
            for (const QString &b : books)
                enter(lend->Edit7, b);
            QTest::keyClick(lend->Edit7, Qt::Key_F5);
            QCOMPARE(rec->lastText(), u"书籍借阅成功！"_s);
        }
        lend->hide();
        QCOMPARE(rec->texts().count(u"书籍借阅成功！"_s), 2);
        rec->clear();

        // Today's figures: the books, readers and loans of the day.
        QCOMPARE(todayFigures(), (QStringList { u"1000"_s, u"2"_s, u"4"_s, u"0"_s, u"0.0"_s }));

        // Twenty days on 张三 renews his first book for another thirty days.
        setDay(kDay.addDays(20));
        QVERIFY(main->runCommand(u"N24"_s));
        auto *renew = qobject_cast<Tfrmbookxulend *>(WindowRegistry::instance().existing(u"frmbookxulend"_s));
        QVERIFY(renew && renew->isVisible());
        enter(renew->Edit1, u"R100"_s);
        QCOMPARE(renew->ListView1->topLevelItemCount(), 3);
        // The row is found by its book number, not by its place, and the other two are unticked
        // explicitly, so the result does not depend on the list's order or on what was ticked
        // before.
        for (int i = 0; i < 3; ++i)
            renew->setTicked(i, renew->ListView1->topLevelItem(i)->text(0) == numbers.at(0));
        QTest::keyClick(renew->Edit1, Qt::Key_F5);
        QVERIFY2(rec->lastText().contains(u"续借成功"_s), qPrintable(rec->texts().join(u'\n')));
        renew->hide();
        // The sum runs over the loans of both readers, so 1 means one book renewed once and no
        // other touched.
        QCOMPARE(Db::scalar(db, u"SELECT sum(\"已经续借\") FROM \"书籍借阅清单\""_s).toInt(), 1);
        rec->clear();

        // Forty days after the loans 张三 brings his books back, the two not
        // renewed ten days late, and pays the fines (0.1 a day each) from his
        // deposit.
        const QDate back = kDay.addDays(40);
        setDay(back);
        QVERIFY(main->runCommand(u"N25"_s));
        auto *ret = qobject_cast<Tfrmbookreturn *>(WindowRegistry::instance().existing(u"frmbookreturn"_s));
        QVERIFY(ret && ret->isVisible());
        // One book is enough: its number brings up the borrower and all three of his loans.
        enter(ret->Edit7, numbers.at(1));
        QCOMPARE(ret->Edit1->text(), u"R100"_s);
        QCOMPARE(ret->ListView1->topLevelItemCount(), 3);
        QCOMPARE(ret->Label6->text(), u"2"_s);
        // The payment form opens inside SpeedButton2Click, so its handler must be waiting. The
        // fines are paid before F5 returns the books.
        ModalDriver::onNext<TfrmReaderCz>([](TfrmReaderCz *d) { d->BitBtn1Click(); });
        ret->SpeedButton2Click();
        QTest::keyClick(ret->Edit7, Qt::Key_F5);
        QCOMPARE(rec->lastText(), u"书籍归还成功！"_s);
        ret->hide();
        // The two books not renewed were due on day 30 and are ten days late: 2 x 10 x 0.1 = 2,
        // and the deposit of 50 falls to 48. The renewed book costs nothing.
        QCOMPARE(Money::fromVariant(
                     Db::scalar(db, u"SELECT \"押金金额\" FROM \"读者资料\" WHERE \"读者编号\" = 'R100'"_s)),
                 Money::yuan(48));
        // Returned loans leave this table; the row that remains is 李四's, and the next check finds
        // the one book still marked as lent.
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍借阅清单\""_s).toInt(), 1);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM \"书籍资料\" WHERE \"在馆状态\" = '借出'"_s).toInt(),
                 1);

        QCOMPARE(todayFigures(), (QStringList { u"0"_s, u"0"_s, u"0"_s, u"3"_s, u"2.0"_s }));

        // The totals of the forty days: the fines, nothing else.
        QStringList totals;
        // The fines were paid on the last day of the range, so the end date has to count as part
        // of it. The fields are read before reject() closes the form.
        ModalDriver::onNext<TfrmFaKuan>([&](TfrmFaKuan *w) {
            w->DateTimePicker1->setDate(kDay);
            w->DateTimePicker2->setDate(back);
            w->BitBtn1Click();
            totals = { w->Edit1->text(), w->Edit4->text(), w->Edit7->text() };
            w->reject();
        });
        QVERIFY(main->runCommand(u"N122"_s));
        QCOMPARE(totals, (QStringList { u"2.00"_s, u"0.00"_s, u"2.00"_s }));
        // Looks at the messages since the last clear, that is from the return of the books
        // onwards; the earlier stages check their own texts.
        QVERIFY2(
            std::none_of(rec->entries.begin(), rec->entries.end(),
                         [](const MessagesRecorder::Entry &e) { return e.icon == Messages::Icon::Error; }),
            qPrintable(rec->texts().join(u'\n')));

        // The windows go before the data module whose connection they work on.
        WindowRegistry::instance().destroyWindows();
        dm.reset();
    }
};

// Makes the QApplication that the widgets need. The moc file is included below because the test
// class is declared in this source file and not in a header.
QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
