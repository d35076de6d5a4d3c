/*
 * Drives the dialog for adding and editing periodicals, with its list window and database behind
 * it, and checks what reaches the fields, the 期刊资料 table and the counter in 系统信息. openAdd() begins
 * an insert on the list's own EditRow and hands that row to the dialog, so a test can read the
 * same record from either side. Message boxes and file choices are answered by a MessagesRecorder:
 * the answers are queued before the click that needs them, and the texts shown are checked
 * afterwards. The clock is fixed for every test, because a new row takes today's date.
 */
#include <QtTest>

#include "FieldDriving.h"
#include "FullDisk.h"
#include "QikanWindows.h"
#include "Waits.h"
#include "ZtestServer.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace catalogue;
using qikan::Windows;

namespace {

// Gives the raw variant so that a test can tell a NULL column from an empty one.
QVariant stored(const QSqlDatabase &db, const QString &column, const QString &number)
{
    return books::valueOf(db, u"期刊资料"_qs, column, u"\"期刊编号\" = ?"_qs, { number });
}

int periodicalCounter(const QSqlDatabase &db)
{
    return Db::scalar(db, u"SELECT \"期刊编号值\" FROM \"系统信息\""_qs).toInt();
}

// The dialog as the list's "添加期刊" opens it, without a modal loop.
void openAdd(Windows &w)
{
    // The row is in insert state with its presets before the dialog gets it. The window is then
    // made active and events are processed, because hasFocus() and the focus colours depend on an
    // active window.
    w.list->EditRow.beginInsert(newQikanPresets(Clock::today()));
    w.dialog->setRecord(&w.list->EditRow);
    w.dialog->setDatabase(w.db);
    w.dialog->setWindowTitle(u"添加新期刊资料"_qs);
    w.dialog->show();
    QApplication::setActiveWindow(w.dialog);
    QCoreApplication::processEvents();
}

} // namespace

class TestAddQikan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // init() and cleanup() surround every test and data row, so the preset date is 2024-06-01 and
    // no fixed clock is left for the next one.
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // Yes with "复制上本信息" ticked: a new row with the remembered values, an
    // empty number, today, "在馆", 1/1; each add advances the counter once.
    void addAnotherWithRememberedValues()
    {
        Windows w(0);
        MessagesRecorder::Scope rec;
        openAdd(w);
        TfrmAddqikan *d = w.dialog;
        QVERIFY(!d->DBEdit12->isReadOnly());
        // Read before the number button is pressed: the button and the store together may move the
        // counter by one, so asking for a number does not use one up.
        const int counter = periodicalCounter(w.db);
        d->SpeedButton3Click();
        const QString first = d->DBEdit1->text();
        QVERIFY(!first.isEmpty());
        // Typing the title fills the code field too: 读者 gives DZ, the initials of its pinyin, and
        // that ends up in the 拼音 column.
        books::typeText(d->DBEdit3, u"读者"_qs);
        QCOMPARE(d->DBEdit14->text(), u"DZ"_qs);
        d->DBEdit2->setText(u"1000-1234"_qs);
        d->DBEdit5->setText(u"8.5"_qs);
        d->DBEdit10->setText(u"2024-05"_qs);
        d->DBEdit12->setText(u"3"_qs);
        d->DBEdit13->setText(u"2"_qs);
        d->DBComboBox1->setEditText(u"月刊"_qs);
        d->DBComboBox4->setEditText(u"二楼"_qs);
        d->DBEdit15->setText(u"光盘"_qs);
        d->CheckBox1->setChecked(true);
        // Queued before the click, because BitBtn1Click() asks the question and needs its answer
        // before it returns.
        rec->answers << Messages::Answer::Yes;
        d->BitBtn1Click();
        QCOMPARE(rec->entries.last().text, u"期刊资料添加成功！是否继续添加？"_qs);
        QCOMPARE(periodicalCounter(w.db), counter + 1);
        QCOMPARE(stored(w.db, u"期刊名称"_qs, first).toString(), u"读者"_qs);
        QCOMPARE(stored(w.db, u"拼音"_qs, first).toString(), u"DZ"_qs);
        QCOMPARE(stored(w.db, u"馆内剩余"_qs, first).toInt(), 2);

        QVERIFY(d->isVisible());
        QCOMPARE(w.list->EditRow.state(), ItemRecord::State::Insert);
        QCOMPARE(d->DBEdit1->text(), QString());
        QCOMPARE(d->DBEdit3->text(), u"读者"_qs);
        QCOMPARE(d->DBEdit2->text(), u"1000-1234"_qs);
        QCOMPARE(d->DBEdit10->text(), u"2024-05"_qs);
        QCOMPARE(d->DBComboBox4->currentText(), u"二楼"_qs);
        QCOMPARE(d->DBEdit15->text(), QString()); // not remembered
        // The counts start again at 1 and 1 although 3 and 2 were stored just before; carried
        // over, they would describe the previous periodical's copies.
        QCOMPARE(d->DBEdit12->text(), u"1"_qs);
        QCOMPARE(d->DBEdit13->text(), u"1"_qs);
        QCOMPARE(d->DBDateTimeEditEh1->date(), QDate(2024, 6, 1));
        QCOMPARE(w.list->EditRow.value(u"在馆状态"_qs).toString(), u"在馆"_qs);

        d->DBEdit1->setText(u"QK9"_qs);
        rec->answers << Messages::Answer::No;
        d->BitBtn1Click();
        QVERIFY(!d->isVisible());
        // The typed QK9 moves the counter as well, so two adds make +2 whichever way the number
        // came about.
        QCOMPARE(periodicalCounter(w.db), counter + 2);
        QCOMPARE(stored(w.db, u"标准ISSN"_qs, u"QK9"_qs).toString(), u"1000-1234"_qs);
        QCOMPARE(stored(w.db, u"在馆状态"_qs, u"QK9"_qs).toString(), u"在馆"_qs);
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("date"); // typed into the emptied 入库时间
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << QString() << u"刊"_qs << QString() << QString()
                                   << u"请输入期刊编号！"_qs << u"DBEdit1"_qs;
        QTest::newRow("no title") << u"Q1"_qs << QString() << QString() << QString() << u"请输入期刊名称！"_qs
                                  << u"DBEdit3"_qs;
        QTest::newRow("bad price") << u"Q1"_qs << u"刊"_qs << u"八元"_qs << QString()
                                   << u"期刊价格必须是数字！"_qs << u"DBEdit5"_qs;
        QTest::newRow("partly typed date")
            << u"Q1"_qs << u"刊"_qs << QString() << u"2024-1"_qs
            << u"入库时间输入错误！请按yyyy-MM-dd输入日期。"_qs << u"DBDateTimeEditEh1"_qs;
    }
    void saveRefusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Windows w;
        MessagesRecorder::Scope rec;
        openAdd(w);
        const int counter = periodicalCounter(w.db);
        w.dialog->DBEdit1->setText(number);
        w.dialog->DBEdit3->setText(title);
        w.dialog->DBEdit5->setText(price);
        // Rows without a date skip this and keep the preset one. The focus is moved to DBEdit1
        // afterwards, so finding it in DBDateTimeEditEh1 later shows that the refusal put it back
        // there.
        if (!date.isEmpty()) {
            FieldDriving::retype(w.dialog->DBDateTimeEditEh1, date);
            w.dialog->DBEdit1->setFocus();
        }
        w.dialog->BitBtn1Click();
        QCOMPARE(rec->texts(), QStringList { message });
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        // A refusal must leave no trace: no row, the counter where it was and the dialog open for
        // correction. Cancelling then ends the insert, so the list's row is free again.
        QCOMPARE(qikan::count(w.db, u"期刊资料"_qs), 0);
        QCOMPARE(periodicalCounter(w.db), counter);
        QVERIFY(w.dialog->isVisible());
        w.dialog->BitBtn2Click();
        QVERIFY(!w.list->EditRow.isEditing());
    }

    void editAndEditOfAnEmptyList()
    {
        Windows w;
        qikan::add(w.db, { { u"期刊编号"_qs, u"Q1"_qs }, { u"期刊名称"_qs, u"旧"_qs } });
        MessagesRecorder::Scope rec;
        w.showList();
        const int counter = periodicalCounter(w.db);
        // The handler is set up before the click because SpeedButton15Click() comes back after the
        // dialog has closed; by then nothing could be typed into it.
        books::onDialog<TfrmAddqikan>([](TfrmAddqikan *d) {
            QCOMPARE(d->windowTitle(), u"修改期刊资料"_qs);
            QVERIFY(d->DBEdit12->isReadOnly());
            d->DBEdit3->setText(u"新"_qs);
            d->BitBtn1Click();
        });
        w.list->SpeedButton15Click();
        QCOMPARE(rec->texts(), QStringList { u"期刊资料修改成功！"_qs });
        QCOMPARE(stored(w.db, u"期刊名称"_qs, u"Q1"_qs).toString(), u"新"_qs);
        QCOMPARE(w.column(u"期刊名称"_qs), QStringList { u"新"_qs });

        // An empty list: the dialog opens on a blank row without the presets.
        w.list->CheckBox1->setChecked(false);
        w.list->Edit1->setText(u"none"_qs);
        w.list->SpeedButton1Click();
        books::onDialog<TfrmAddqikan>([](TfrmAddqikan *d) {
            QCOMPARE(d->DBEdit12->text(), QString());
            d->DBEdit1->setText(u"Q2"_qs);
            d->DBEdit3->setText(u"空"_qs);
            d->BitBtn1Click();
        });
        w.list->SpeedButton15Click();
        // The rules of an edit apply even though the stored row is new: the message speaks of a
        // change, and the counter is not advanced.
        QCOMPARE(rec->lastText(), u"期刊资料修改成功！"_qs);
        QCOMPARE(stored(w.db, u"期刊名称"_qs, u"Q2"_qs).toString(), u"空"_qs);
        QCOMPARE(periodicalCounter(w.db), counter);
    }

    // The copy of a lent periodical is a copy on the shelf.
    void copyFromAnExistingPeriodical()
    {
        Windows w(0);
        qikan::add(w.db,
                   { { u"期刊编号"_qs, u"Q7"_qs },
                     { u"期刊名称"_qs, u"半月谈"_qs },
                     { u"在馆状态"_qs, u"借出"_qs },
                     { u"馆藏总量"_qs, 3 },
                     { u"馆内剩余"_qs, 0 },
                     { u"入库时间"_qs, QDate(2020, 1, 2) },
                     { u"配送物品"_qs, u"磁带"_qs } });
        MessagesRecorder::Scope rec;
        openAdd(w);
        books::onDialog<TfrmSelQikanLd>([](TfrmSelQikanLd *p) {
            p->Picked = true;
            // Given in lower case while the stored number is Q7, so the look-up has to ignore
            // case.
            p->SelectedNo = u"q7"_qs;
            p->accept();
        });
        w.dialog->SpeedButton11Click();
        TfrmAddqikan *d = w.dialog;
        QCOMPARE(d->DBEdit3->text(), u"半月谈"_qs);
        QCOMPARE(d->DBEdit12->text(), u"3"_qs);
        // The copies left are set to the total, 3, not to the 0 of the lent original, and the
        // state becomes 在馆 further down. The original's own date is kept instead of today's, while
        // 配送物品 is not taken over.
        QCOMPARE(d->DBEdit13->text(), u"3"_qs);
        QCOMPARE(d->DBDateTimeEditEh1->date(), QDate(2020, 1, 2));
        QCOMPARE(d->DBEdit15->text(), QString());
        d->DBEdit1->setText(u"Q8"_qs);
        rec->answers << Messages::Answer::No;
        d->BitBtn1Click();
        QCOMPARE(stored(w.db, u"在馆状态"_qs, u"Q8"_qs).toString(), u"在馆"_qs);
        QCOMPARE(stored(w.db, u"馆内剩余"_qs, u"Q8"_qs).toInt(), 3);
    }

    void keysAndFocusColour()
    {
        Windows w;
        MessagesRecorder::Scope rec;
        openAdd(w);
        TfrmAddqikan *d = w.dialog;
        d->DBEdit4->setFocus();
        QVERIFY(FieldDriving::looksAqua(FieldDriving::shownBackground(d->DBEdit4)));
        QTest::keyClick(d->DBEdit4, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), d->DBEdit3);
        // Leaving a field turns it white. DBEdit3 takes the focus in the pale yellow of the key
        // fields instead of aqua.
        QCOMPARE(FieldDriving::shownBackground(d->DBEdit4), QColor(Qt::white));
        QCOMPARE(FieldDriving::shownBackground(d->DBEdit3), QColor(0xFB, 0xFB, 0xC6)); // a key field
        d->DBEdit13->setFocus();
        QTest::keyClick(d->DBEdit13, Qt::Key_Down);
        QCOMPARE(d->DBComboBox1->hasFocus(), true);
        d->DBEdit15->setFocus();
        // Up has nowhere to go from the head of a chain, so the focus must stay and not wrap round
        // or jump back to the chain before.
        QTest::keyClick(d->DBEdit15, Qt::Key_Up); // the second chain starts here
        QCOMPARE(QApplication::focusWidget(), d->DBEdit15);
        QTest::keyClick(d->DBEdit15, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), d->DBEdit16);
        QVERIFY(rec->entries.isEmpty());
        d->BitBtn2Click();
    }

    // The fields the form names are aqua, as drawn, while they have the
    // focus and white once left; the others never are.
    void aquaWhileFocused()
    {
        Windows w;
        MessagesRecorder::Scope rec;
        openAdd(w);
        TfrmAddqikan *d = w.dialog;
        const QStringList aqua
            = { u"DBEdit2"_qs,     u"DBEdit4"_qs,  u"DBEdit5"_qs,  u"DBEdit6"_qs,     u"DBEdit7"_qs,
                u"DBEdit8"_qs,     u"DBEdit9"_qs,  u"DBEdit10"_qs, u"DBEdit11"_qs,    u"DBEdit12"_qs,
                u"DBEdit13"_qs,    u"DBEdit15"_qs, u"DBEdit16"_qs, u"DBComboBox1"_qs, u"DBComboBox2"_qs,
                u"DBComboBox3"_qs, u"Edit1"_qs };
        const QStringList plain
            = { u"DBEdit1"_qs, u"DBEdit3"_qs, u"DBComboBox4"_qs, u"DBDateTimeEditEh1"_qs, u"DBMemo1"_qs };
        for (const QString &name : aqua + plain) {
            auto *field = d->findChild<QWidget *>(name);
            QVERIFY2(field, qPrintable(name));
            field->setFocus();
            // Without this a field that cannot take the focus would pass as plain merely because
            // it was never coloured.
            QVERIFY2(field->hasFocus(), qPrintable(name));
            QCOMPARE(FieldDriving::looksAqua(FieldDriving::shownBackground(field)), aqua.contains(name));
            d->BitBtn1->setFocus();
            QVERIFY2(!FieldDriving::looksAqua(FieldDriving::shownBackground(field)), qPrintable(name));
        }
        d->BitBtn2Click();
    }

    // Every box opens its list at a click on its arrow, and a pick of
    // 存放位置 by the mouse moves on to 内容附注.
    void everyBoxOpensByTheMouse()
    {
        Windows w;
        MessagesRecorder::Scope rec;
        openAdd(w);
        TfrmAddqikan *d = w.dialog;
        const QList<QComboBox *> boxes = FieldDriving::openableBoxes(d);
        QCOMPARE(boxes.size(), 4);
        for (QComboBox *box : boxes) {
            const QByteArray name = box->objectName().toLatin1();
            QVERIFY2(FieldDriving::clickArrow(box), name);
            // The list is closed again before the colour is read, and the box must hold the focus
            // afterwards; only DBComboBox4 stays without aqua, as in aquaWhileFocused().
            QVERIFY2(FieldDriving::escapeList(box), name);
            QVERIFY2(box->hasFocus(), name);
            QCOMPARE(FieldDriving::looksAqua(FieldDriving::shownBackground(box)), box != d->DBComboBox4);
        }
        QVERIFY(FieldDriving::clickArrow(d->DBComboBox4));
        QVERIFY(FieldDriving::clickItem(d->DBComboBox4, u"阅览室"_qs));
        QTRY_COMPARE(QApplication::focusWidget(), d->DBMemo1);
        QVERIFY(rec->entries.isEmpty());
        d->BitBtn2Click();
    }

    // 入库时间 emptied and typed key by key is stored; left empty it stores no date.
    void dateTypedIntoTheEmptyField()
    {
        for (const QString &typed : { u"2024-12-31"_qs, QString() }) {
            Windows w;
            MessagesRecorder::Scope rec;
            openAdd(w);
            TfrmAddqikan *d = w.dialog;
            d->DBEdit1->setText(u"Q1"_qs);
            d->DBEdit3->setText(u"刊"_qs);
            FieldDriving::retype(d->DBDateTimeEditEh1, typed);
            rec->answers << Messages::Answer::No;
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            QCOMPARE(rec->lastText(), u"期刊资料添加成功！是否继续添加？"_qs);
            const QVariant value = stored(w.db, u"入库时间"_qs, u"Q1"_qs);
            QCOMPARE(value.isNull(), typed.isEmpty());
            // left(10) cuts a time part, so 2024-12-31 compares on the date alone; a NULL gives an
            // empty text and matches the empty input.
            QCOMPARE(value.toString().left(10), typed);
        }
    }

    void pictureFromAFile()
    {
        Windows w;
        MessagesRecorder::Scope rec;
        // Kept apart from the program's folder, so a file found under bookpic can only have got
        // there by the copy.
        QTemporaryDir elsewhere;
        const auto png = [](const QString &path, Qt::GlobalColor colour) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(colour);
            return image.save(path);
        };
        QVERIFY(png(elsewhere.filePath(u"cover.png"_qs), Qt::red));
        openAdd(w);
        TfrmAddqikan *d = w.dialog;
        QVERIFY(d->Image1->isHidden());
        rec->fileNames << elsewhere.filePath(u"cover.png"_qs);
        d->SpeedButton2Click();
        QCOMPARE(d->DBEdit17->text(), u"cover.png"_qs);
        QVERIFY(QFile::exists(w.home.path(u"bookpic/cover.png"_qs)));
        QVERIFY(!d->Image1->isHidden());

        // Another file of that name is refused; the stored one stays whole.
        QVERIFY(png(elsewhere.filePath(u"cover.png"_qs), Qt::green));
        // Clears the field while the copy in bookpic stays, so the next pick meets a file of the
        // same name. The source is green by now: were the copy overwritten, its bytes would differ
        // from those read below.
        d->SpeedButton5Click();
        QCOMPARE(d->DBEdit17->text(), QString());
        const QByteArray before = [&] {
            QFile f(w.home.path(u"bookpic/cover.png"_qs));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        rec->fileNames << elsewhere.filePath(u"cover.png"_qs);
        d->SpeedButton2Click();
        QCOMPARE(d->DBEdit17->text(), QString());
        QVERIFY(rec->lastText().contains(u"cover.png"_qs));
        QFile f(w.home.path(u"bookpic/cover.png"_qs));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // A full disk: no half picture is left, and the field names none.
        QVERIFY(png(elsewhere.filePath(u"big.png"_qs), Qt::blue));
        rec->fileNames << elsewhere.filePath(u"big.png"_qs);
        {
            // Half the size of the source lets the copy start and fail part-way, which is the case
            // that could leave a cut file. The limit ends with the block, before the checks.
            FullDisk disk(QFileInfo(elsewhere.filePath(u"big.png"_qs)).size() / 2);
            d->SpeedButton2Click();
        }
        QCOMPARE(d->DBEdit17->text(), QString());
        QVERIFY(!QFile::exists(w.home.path(u"bookpic/big.png"_qs)));
        QVERIFY2(rec->lastText().contains(u"big.png"_qs) && rec->lastText().contains(u"复制失败"_qs),
                 qPrintable(rec->lastText()));

        // 视频照相 needs a number.
        d->SpeedButton6Click();
        QCOMPARE(rec->lastText(), u"请先输入期刊编号！"_qs);
        d->BitBtn2Click();
    }

    void issnSearch()
    {
        ZtestServer server;
        // The search is tried against a local Z39.50 server, so a machine without yaz-ztest skips
        // the test instead of failing it.
        if (!server.start())
            QSKIP("yaz-ztest is not installed");
        Windows w;
        Tdm::instance().Z3950Host = server.host();
        Tdm::instance().Z3950Port = server.port();
        Tdm::instance().Z3950Database = u"Default"_qs;
        MessagesRecorder::Scope rec;
        openAdd(w);
        TfrmAddqikan *d = w.dialog;

        // Trimmed, 1-234 is one character short of the 1-2345 accepted further down, and it is
        // refused. Blanks alone count as no number and get the other message.
        d->Edit1->setText(u" 1-234 "_qs);
        d->SpeedButton7Click();
        QCOMPARE(rec->texts(), QStringList { u"请输入正确的ISSN号码！"_qs });
        d->Edit1->setText(u"   "_qs);
        d->SpeedButton7Click();
        QCOMPARE(rec->lastText(), u"请输入ISSN号！"_qs);
        rec->clear();

        // One record: taken without the pick list; no 011 $d gives price 0.
        d->Edit1->setText(u"1-2345"_qs);
        // Return in the field starts the same search as the button. It runs on while events are
        // processed, and the emptied field is the sign that it has ended well, so the checks wait
        // for that.
        QTest::keyClick(d->Edit1, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(d->Edit1->text().isEmpty(), Waits::kLimitMs);
        QCOMPARE(d->DBEdit5->text(), u"0"_qs);
        QCOMPARE(d->Label25->text(), u"等待搜索......"_qs);
        QVERIFY(rec->entries.isEmpty());
        QVERIFY(server.log().contains(u"1-2345"_qs));

        // No server: a failure that says so and claims no upload.
        Tdm::instance().Z3950Port = QString::number(ZtestServer::unusedPort());
        d->Edit1->setText(u"1-2345"_qs);
        d->SpeedButton7Click();
        QTRY_VERIFY_WITH_TIMEOUT(!rec->entries.isEmpty(), Waits::kLimitMs);
        QVERIFY(rec->lastText().contains(u"失败"_qs));
        QVERIFY(!rec->lastText().contains(u"上传"_qs));
        QCOMPARE(d->Edit1->text(), u"1-2345"_qs);
        d->BitBtn2Click();
    }
};

QTEST_MAIN(TestAddQikan)
#include "tst_addqikan.moc"
