/*
 * Shows a search dialog over one table of the second catalogue and copies the chosen row into the
 * book or periodical dialog. A profile supplies the captions, table, criteria and grid columns, so
 * the two derived windows differ only in that profile, their object name and copyRow. A search
 * fills m_rows, showRows writes them to the grid in the same order, and the pick button uses the
 * current grid row as an index into m_rows, so the two must stay in step. The filter of the last
 * successful search is kept for a repeat when no box is ticked.
 */
#include "sources/secondcatalogue/findMorvDlg.h"

#include "catalogue/books/addbookDlg.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "sources/secondcatalogue/SecondCatalogue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sources {

MorvSearchWindow::MorvSearchWindow(const Profile &profile, QWidget *parent)
    : QDialog(parent), m_profile(profile)
{
    setWindowTitle(profile.caption);
    auto *group = new QGroupBox(profile.group, this);
    auto *criteria = new QGridLayout(group);
    // The index i ties together m_boxes, m_edits and the profile's criteria, so all three keep one
    // order.
    for (int i = 0; i < profile.criteria.size(); ++i) {
        const Criterion &c = profile.criteria.at(i);
        auto *box = new QCheckBox(c.caption, group);
        box->setObjectName(QLatin1String(c.checkBox));
        auto *edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(c.edit));
        // Two criteria share a grid row, each a box and an edit: index 3 goes to row 1, columns 2
        // and 3.
        criteria->addWidget(box, i / 2, (i % 2) * 2);
        criteria->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        m_boxes.append(box);
        m_edits.append(edit);
        // i is captured by value, since the signal comes after the loop has ended.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { criterionToggled(i, on); });
        connect(edit, &QLineEdit::returnPressed, this, &MorvSearchWindow::BitBtn1Click);
    }
    // A profile with fewer criteria leaves the later pointers null, but it needs at least one,
    // because CheckBox1 is used right below.
    CheckBox1 = m_boxes.value(0);
    CheckBox2 = m_boxes.value(1);
    CheckBox3 = m_boxes.value(2);
    CheckBox4 = m_boxes.value(3);
    Edit1 = m_edits.value(0);
    Edit2 = m_edits.value(1);
    Edit3 = m_edits.value(2);
    Edit4 = m_edits.value(3);
    {
        // Blocked so that this first tick doesn't run criterionToggled, which would select and
        // focus the edit during construction.
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(true);
    }

    CheckBox5 = new QCheckBox(QStringLiteral("模糊查询"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(profile.pick, this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Enter in an edit already starts a search through returnPressed; an auto-default button in a
    // QDialog would be clicked by the same key.
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3 })
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &MorvSearchWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &MorvSearchWindow::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &MorvSearchWindow::BitBtn3Click);

    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumnCount(int(profile.grid.size()));
    QStringList titles;
    for (const auto &c : profile.grid)
        titles.append(c.second);
    DBGridEh1->setHorizontalHeaderLabels(titles);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The signal's row and column are dropped; BitBtn3Click goes by the grid's current row, which
    // the double click has set.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &MorvSearchWindow::BitBtn3Click);
    Footer = new QLabel(this);
    Footer->setObjectName(QStringLiteral("Footer"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox5);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Footer);
    resize(760, 480);
}

QSqlDatabase MorvSearchWindow::database() const
{
    // A valid connection in m_db comes first; with neither it nor a Tdm the result is an invalid
    // one.
    if (m_db.isValid())
        return m_db;
    return Tdm::exists() ? Tdm::instance().ADOConnection2() : QSqlDatabase();
}

void MorvSearchWindow::criterionToggled(int index, bool on)
{
    // Unticking is let through and may leave no box ticked, which BitBtn1Click takes as a repeat
    // of the last search.
    if (!on)
        return;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (i != index) {
            // Keeps the unticking of the other boxes from sending toggled signals of its own.
            const QSignalBlocker block(m_boxes.at(i));
            m_boxes.at(i)->setChecked(false);
        }
    }
    m_edits.at(index)->selectAll();
    m_edits.at(index)->setFocus();
}

QString MorvSearchWindow::criterionColumn() const
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isChecked())
            return m_profile.criteria.at(i).column;
    }
    return {};
}

void MorvSearchWindow::BitBtn1Click()
{
    try {
        int ticked = -1;
        for (int i = 0; i < m_boxes.size(); ++i) {
            if (m_boxes.at(i)->isChecked())
                ticked = i;
        }
        if (ticked >= 0) {
            // Goes into m_last only after the search has returned, so a failed search leaves the
            // earlier filter and rows in place.
            catalogue::ListFilter used;
            m_rows = searchSecondCatalogue(database(), m_profile.table, m_profile.criteria.at(ticked).column,
                                           m_edits.at(ticked)->text(), CheckBox5->isChecked(), &used);
            m_last = used;
        } else if (m_last) {
            // Repeats the stored filter; the texts and CheckBox5 as they stand now play no part.
            m_rows = rerunSecondCatalogue(database(), m_profile.table, *m_last);
        } else {
            return;
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    showRows();
    Messages::instance().info(QStringLiteral("共找到 %1 %2").arg(m_rows.size()).arg(m_profile.found));
}

void MorvSearchWindow::showRows()
{
    // Shrinking the count deletes surplus items, and setItem below takes ownership of the new item
    // and deletes the one it replaces.
    DBGridEh1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        // Grid columns follow the order of the profile; a column missing from the row gives an
        // empty cell.
        for (int c = 0; c < m_profile.grid.size(); ++c) {
            auto *item = new QTableWidgetItem(m_rows.at(r).value(m_profile.grid.at(c).first).toString());
            if (m_profile.grid.at(c).first == QStringLiteral("期刊价格"))
                item->setForeground(Qt::red);
            DBGridEh1->setItem(r, c, item);
        }
    }
    // selectRow also makes the row current, so the pick button works at once.
    if (!m_rows.isEmpty())
        DBGridEh1->selectRow(0);
    Footer->setText(QString::number(m_rows.size()));
}

void MorvSearchWindow::BitBtn2Click()
{
    reject();
}

void MorvSearchWindow::BitBtn3Click()
{
    // currentRow is -1 when no cell is current, hence the lower bound.
    const int r = DBGridEh1->currentRow();
    if (m_rows.isEmpty() || r < 0 || r >= m_rows.size())
        return;
    // A false result keeps the window open, so another row can be picked.
    if (copyRow(m_rows.at(r)))
        accept();
}

// ---- the book window -------------------------------------------------------

TfrmFindMorvBook::TfrmFindMorvBook(QWidget *parent)
    : MorvSearchWindow(
        { QStringLiteral("第二书目库图书查询"),
          QStringLiteral("图书查询条件"),
          QStringLiteral("masterdb"),
          { { "CheckBox1", QStringLiteral("条 形 码："), "Edit1", QStringLiteral("BarCode") },
            { "CheckBox2", QStringLiteral("书名拼音："), "Edit2", QStringLiteral("TitleFirst") },
            { "CheckBox3", QStringLiteral("书籍名称："), "Edit3", QStringLiteral("Title") },
            { "CheckBox4", QStringLiteral("ISBN："), "Edit4", QStringLiteral("ISBN") } },
          { { QStringLiteral("BarCode"), QStringLiteral("条形码") },
            { QStringLiteral("Title"), QStringLiteral("书名") },
            { QStringLiteral("ISBN"), QStringLiteral("ISBN") },
            { QStringLiteral("Author"), QStringLiteral("作者") },
            { QStringLiteral("Price"), QStringLiteral("价格") },
            { QStringLiteral("ClassCode"), QStringLiteral("中图分类") },
            { QStringLiteral("Keywords"), QStringLiteral("分类名称") },
            { QStringLiteral("Publisher"), QStringLiteral("出版社名") },
            { QStringLiteral("PubPlace"), QStringLiteral("出版地点") },
            { QStringLiteral("Pubdate"), QStringLiteral("出版日期") },
            { QStringLiteral("Page"), QStringLiteral("页码") },
            { QStringLiteral("Abstract"), QStringLiteral("摘要") } },
          QStringLiteral("条图书！"),
          QStringLiteral("选中当前图书") },
        parent)
{
    setObjectName(QStringLiteral("frmFindMorvBook"));
}

bool TfrmFindMorvBook::copyRow(const QVariantMap &row)
{
    // There has to be a book dialog to fill; without one nothing is copied and the search window
    // stays open.
    TfrmAddBook *dialog = frmAddBook();
    if (!dialog)
        return false;
    QString ssh;
    try {
        // Fetched first because bookFromMaster writes ssh into two columns; if this throws,
        // applyValues is not reached.
        ssh = dialog->getSsh(row.value(QStringLiteral("ClassCode")).toString());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    dialog->applyValues(bookFromMaster(row, ssh));
    return true;
}

// ---- the periodical window -------------------------------------------------

TfrmFindMorvQikan::TfrmFindMorvQikan(QWidget *parent)
    : MorvSearchWindow(
        { QStringLiteral("第二书目库期刊查询"),
          QStringLiteral("期刊查询条件"),
          QStringLiteral("masterdbqk"),
          { { "CheckBox1", QStringLiteral("ISSN："), "Edit1", QStringLiteral("ISSN") },
            { "CheckBox2", QStringLiteral("刊名拼音："), "Edit2", QStringLiteral("拼音") },
            { "CheckBox3", QStringLiteral("期刊名称："), "Edit3", QStringLiteral("期刊名称") },
            { "CheckBox4", QStringLiteral("统一刊号："), "Edit4", QStringLiteral("统一刊号") } },
          { { QStringLiteral("期刊名称"), QStringLiteral("期刊名称") },
            { QStringLiteral("ISSN"), QStringLiteral("ISSN") },
            { QStringLiteral("主编信息"), QStringLiteral("主编信息") },
            { QStringLiteral("期刊价格"), QStringLiteral("期刊价格") },
            { QStringLiteral("中图分类"), QStringLiteral("中图分类") },
            { QStringLiteral("分类名称"), QStringLiteral("分类名称") },
            { QStringLiteral("出版社名"), QStringLiteral("出版社名") },
            { QStringLiteral("出版地点"), QStringLiteral("出版地点") } },
          QStringLiteral("条期刊！"),
          QStringLiteral("选中当前期刊") },
        parent)
{
    setObjectName(QStringLiteral("frmFindMorvQikan"));
}

bool TfrmFindMorvQikan::copyRow(const QVariantMap &row)
{
    TfrmAddqikan *dialog = frmAddqikan();
    if (!dialog)
        return false;
    // No ssh is needed here, so a missing dialog is the only case that returns false.
    dialog->applyValues(periodicalFromMaster(row));
    return true;
}

} // namespace sources
