/*
 * Feeds MARC records to the TfrmSelWebBook pick list and checks the rows they make, the warning
 * for a missing choice, and the ways of taking a row or giving up. A record goes through the
 * window's own Marc1 and AddRecord into ListView1. The tests then click buttons or the list and
 * read the result from Picked, the window's visibility and the recorder's entries. init and
 * cleanup give each test a fresh window and recorder, so no test depends on another's rows or
 * messages.
 */
#include <QtTest>

#include "MessagesRecorder.h"

#include "core/Gbk.h"
#include "core/Messages.h"
#include "sources/marc/MarcRecord.h"
#include "sources/z3950/SelWebBookDlg.h"
#include "support/MarcBuilder.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

using namespace sources;
using testsupport::buildMarc;
using testsupport::marcFixture;
using testsupport::dataField;
using testsupport::MarcCount;

namespace {

// Walks the item's own column count, which can be smaller than the header's when trailing columns
// were not set. The full comparison in bookRecordRow then reports a list of the wrong size.
QStringList rowTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts.append(item->text(c));
    return texts;
}

} // namespace

class TestSelWebBook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void bookRecordRow();
    void serialRecordRow();
    void onlyTheFirstTitleInTheCaption();
    void showCountsTheRows();
    void takeWithoutSelectionWarns();
    void takeSelectedRow();
    void doubleClickTakesTheRow();
    void doubleClickOnEmptyListWarns();
    void cancel();
    void modalPick();

private:
    void addFixture(const QString &name);
    template<class T> T *child(const char *name)
    {
        // The search goes through nested children and matches both type and object name, so a
        // widget of the wrong class counts as missing too.
        T *w = m_window->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no child %s", name);
        // A missing child has ended the test program by now, so callers use the pointer unchecked.
        // QVERIFY cannot do this job here because it returns without a value.
        return w;
    }

    TfrmSelWebBook *m_window = nullptr;
    // Not owned: the object belongs to the installed Messages slot, so the pointer must not be
    // used after cleanup has put the previous handler back.
    MessagesRecorder *m_messages = nullptr;
    std::unique_ptr<Messages> m_previous;
};

void TestSelWebBook::init()
{
    auto recorder = std::make_unique<MessagesRecorder>();
    // Taken before the move below, which leaves the local pointer null.
    m_messages = recorder.get();
    m_previous = Messages::install(std::move(recorder));
    m_window = new TfrmSelWebBook;
}

void TestSelWebBook::cleanup()
{
    // The window goes first, so the recorder stays installed for as long as the window exists.
    delete m_window;
    Messages::install(std::move(m_previous));
}

void TestSelWebBook::addFixture(const QString &name)
{
    // Marc1 is loaded again for the next fixture, so a row must keep its own texts: modalPick
    // reads the first row after the second record has been stored.
    m_window->Marc1->StoreMarcRecord(Gbk::decode(marcFixture(name)));
    m_window->AddRecord(*m_window->Marc1);
}

void TestSelWebBook::layout()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("frmSelWebBook"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("选择搜索到的信息"));
    QCOMPARE(child<QLabel>("Label1")->text(), QStringLiteral("共搜索到本数："));
    QLabel *count = child<QLabel>("Label2");
    QVERIFY(count->font().bold());
    QCOMPARE(count->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The results are dropped on purpose: child itself ends the run if a button is missing.
    child<QToolButton>("SpeedButton5");
    child<QToolButton>("SpeedButton1");
    QVERIFY(m_window->findChild<TMarc *>(QStringLiteral("Marc1")));

    QTreeWidget *list = child<QTreeWidget>("ListView1");
    const QStringList captions{"名称", "出版社", "作者", "出版地", "出版年", "价格", "页码", "开本",
                               "语种", "版次", "分类号", "分类名", "简介", "卷册号", "所属丛书", "印刷版面",
                               "附件", "ISBN", "ISSN", "期刊价格", "地址", "刊期", "附注"};
    QCOMPARE(list->columnCount(), 23);
    QStringList shown;
    for (int c = 0; c < list->columnCount(); ++c)
        shown.append(list->headerItem()->text(c));
    QCOMPARE(shown, captions);
    // Stops before index 22, the last column: it stretches to fill the view, so its width follows
    // the window and is not a fixed 100.
    for (int c = 0; c < 22; ++c)
        QCOMPARE(list->columnWidth(c), 100);
    QVERIFY(list->header()->stretchLastSection());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestSelWebBook::bookRecordRow()
{
    addFixture("cnmarc-book.iso");
    QTreeWidget *list = child<QTreeWidget>("ListView1");
    QCOMPARE(list->topLevelItemCount(), 1);
    // In the order of the captions checked in layout. The ISSN at index 18 is empty for this book,
    // while the serial price next to it at index 19 reads 0.
    const QStringList expected{
        "数据结构 Data structures C语言版",
        "清华大学出版社",
        "严蔚敏, 吴伟民编著 清华大学计算机系审",
        "北京",
        "2005",
        "39.80",
        "334页",
        "26cm",
        "chi",
        "第2版",
        "TP311.12",
        "数据结构",
        "本书系统地介绍了各种类型的数据结构 以及查找和排序的各种方法。",
        "第2卷",
        "计算机系列教材",
        "平装",
        "光盘1片",
        "978-7-302-12345-6",
        "",
        "0",
        "清华园",
        "月刊",
        "第1章 绪论",
    };
    QCOMPARE(rowTexts(list->topLevelItem(0)), expected);
}

void TestSelWebBook::serialRecordRow()
{
    addFixture("cnmarc-serial.iso");
    const QStringList row = rowTexts(m_window->ListView1->topLevelItem(0));
    // The title cell is three parts joined by single spaces, and empty parts keep their space. A
    // serial with just a title therefore ends in two spaces, which the comparison must include.
    QCOMPARE(row.at(TfrmSelWebBook::ColTitle), QStringLiteral("图书馆杂志  "));
    QCOMPARE(row.at(TfrmSelWebBook::ColPrice), QStringLiteral("0"));
    QCOMPARE(row.at(TfrmSelWebBook::ColIssn), QStringLiteral("1000-1234"));
    QCOMPARE(row.at(TfrmSelWebBook::ColIssnPrice), QStringLiteral("12.00"));
    QCOMPARE(row.at(TfrmSelWebBook::ColFrequency), QStringLiteral("月刊"));
    QCOMPARE(row.at(TfrmSelWebBook::ColIsbn), QString());
}

void TestSelWebBook::onlyTheFirstTitleInTheCaption()
{
    m_window->Marc1->StoreMarcRecord(buildMarc(
        {{"010", dataField("  ", {{'d', "赠阅"}})},
         {"200", dataField("1 ", {{'a', "第一题名"}, {'a', "第二题名"}, {'e', "副题名"}})}},
        MarcCount::GbkBytes));
    m_window->AddRecord(*m_window->Marc1);
    const QStringList row = rowTexts(m_window->ListView1->topLevelItem(0));
    // The second $a is left out and does not fill the empty middle part, hence the two spaces
    // before the subtitle.
    QCOMPARE(row.at(TfrmSelWebBook::ColTitle), QStringLiteral("第一题名  副题名"));
    // A price text without digits shows 0.
    QCOMPARE(row.at(TfrmSelWebBook::ColPrice), QStringLiteral("0"));
}

void TestSelWebBook::showCountsTheRows()
{
    addFixture("cnmarc-book.iso");
    addFixture("cnmarc-serial.iso");
    // Set beforehand so that the check below proves that showing the window resets it. An
    // untouched flag would prove nothing.
    m_window->Picked = true;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("2"));
    QVERIFY(!m_window->Picked);
    m_window->Clear();
    QCOMPARE(m_window->rowCount(), 0);
}

void TestSelWebBook::takeWithoutSelectionWarns()
{
    addFixture("cnmarc-book.iso");
    m_window->show();
    // A row is present but none is chosen, so showing the window must not select one by itself.
    QTest::mouseClick(child<QToolButton>("SpeedButton5"), Qt::LeftButton);
    // Must come before the calls to first(): a failed QCOMPARE leaves the test, so an empty list
    // is not read.
    QCOMPARE(m_messages->entries.size(), 1);
    QCOMPARE(m_messages->entries.first().text, QStringLiteral("请选中一条记录！"));
    QCOMPARE(m_messages->entries.first().caption, QStringLiteral("提示"));
    QCOMPARE(m_messages->entries.first().icon, Messages::Icon::Warning);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->Picked);
}

void TestSelWebBook::takeSelectedRow()
{
    addFixture("cnmarc-book.iso");
    addFixture("cnmarc-serial.iso");
    m_window->show();
    QTreeWidget *list = child<QTreeWidget>("ListView1");
    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(child<QToolButton>("SpeedButton5"), Qt::LeftButton);
    QVERIFY(m_window->Picked);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_messages->entries.isEmpty());
    // The row stays current after the window has closed; this is how a caller learns which record
    // was taken.
    QCOMPARE(list->currentItem()->text(TfrmSelWebBook::ColIssn), QStringLiteral("1000-1234"));
}

void TestSelWebBook::doubleClickTakesTheRow()
{
    addFixture("cnmarc-book.iso");
    m_window->show();
    // Item rectangles are reliable once the window is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTreeWidget *list = child<QTreeWidget>("ListView1");
    // The row is 23 columns wide: click inside its first, visible column.
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // With 22 columns of 100 pixels, the middle of the row lies at 1100 or beyond, probably
    // outside the viewport. So x is counted from the left edge and just y uses the centre.
    const QPoint at(row.left() + 20, row.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(m_messages->entries.isEmpty());
    QVERIFY(m_window->Picked);
    QVERIFY(!m_window->isVisible());
}

void TestSelWebBook::doubleClickOnEmptyListWarns()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Qt's item signals need an item under the mouse, so the warning expected here depends on the
    // dialog noticing a double click on the empty area as well.
    QTest::mouseDClick(child<QTreeWidget>("ListView1")->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_messages->entries.size(), 1);
    QVERIFY(m_window->isVisible());
}

void TestSelWebBook::cancel()
{
    addFixture("cnmarc-book.iso");
    m_window->show();
    QTreeWidget *list = child<QTreeWidget>("ListView1");
    // A row is current when the dialog is cancelled, so callers must decide by Picked and not by
    // whether the list has a current item.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY(!m_window->Picked);
    QVERIFY(!m_window->isVisible());
}

void TestSelWebBook::modalPick()
{
    addFixture("cnmarc-book.iso");
    addFixture("cnmarc-serial.iso");
    // exec() blocks until the dialog closes, so the click is queued first and runs inside exec's
    // own event loop.
    QTimer::singleShot(0, m_window, [this] {
        QTreeWidget *list = child<QTreeWidget>("ListView1");
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(child<QToolButton>("SpeedButton5"), Qt::LeftButton);
    });
    QCOMPARE(m_window->exec(), int(QDialog::Accepted));
    QVERIFY(m_window->Picked);
    QCOMPARE(m_window->ListView1->currentItem()->text(TfrmSelWebBook::ColIsbn),
             QStringLiteral("978-7-302-12345-6"));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestSelWebBook)
#include "tst_selwebbook.moc"
