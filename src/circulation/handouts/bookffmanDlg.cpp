/*
 * Lists the recorded hand-outs in a grid and lets them be searched, edited in place, added and
 * deleted. The quick searches, the advanced query and the full listing all end in open(), which
 * adds a condition and the sort order to one fixed SELECT. Row edits are held by m_editor until
 * posted. Loading another list, adding, deleting and closing therefore post a pending edit first,
 * and give up if it cannot be saved. setManageMode decides whether the window may write or only
 * query.
 */
#include "circulation/handouts/bookffmanDlg.h"

#include "catalogue/items/GridRowEditor.h"
#include "circulation/LedgerLists.h"
#include "circulation/handouts/HandOuts.h"
#include "circulation/handouts/bookffDlg.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFind.h"
#include "core/grid/DBGridEh.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using circulation::HandOuts;

namespace {

// Describes the grid's columns by field name, so each name must also appear in kSelect. The order
// is free: ID comes first in the query but last here. It is hidden yet needed, because saving and
// deleting find their record by it.
GridColumns handOutColumns()
{
    using F = GridColumn::Footer;
    // The field names are narrow literals decoded as UTF-8, so this source has to stay UTF-8
    // encoded.
    auto c = [](const char *field, int width = 80) {
        return GridColumn::of(QString::fromUtf8(field), {}, width);
    };
    // The footer puts the label for the totals under the first column, a row count under the
    // second, and sums under quantity, value and price.
    return { c("读者编号").withFooter(F::Text, QStringLiteral("合计")),
             c("读者姓名").withFooter(F::Count),
             c("书籍编号"),
             c("书籍名称", 200),
             c("发放数量").withFooter(F::Sum),
             c("价值金额").withFooter(F::Sum),
             c("发放日期", 90),
             c("标准ISBN", 110),
             c("作者信息"),
             c("书籍价格").withFooter(F::Sum),
             c("中图分类"),
             c("分类名称"),
             c("出版社名"),
             c("出版地点"),
             c("出版日期"),
             c("书籍页码"),
             c("读者类型"),
             c("ID").hidden() };
}

// It ends at the table name without a trailing space, so whatever open() appends must begin with
// one.
const QString kSelect = QStringLiteral(R"(SELECT "ID", "读者编号", "读者姓名", "书籍编号", )"
                                       R"("书籍名称", "发放数量", "价值金额", "发放日期", )"
                                       R"("标准ISBN", "作者信息", "书籍价格", "中图分类", )"
                                       R"("分类名称", "出版社名", "出版地点", "出版日期", )"
                                       R"("书籍页码", "读者类型" FROM "书籍发放")");

} // namespace

TfrmBookFFman::TfrmBookFFman(const QSqlDatabase &db, QWidget *parent) : ListWindow(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBookFFman"));
    setWindowTitle(QStringLiteral("书籍发放管理"));
    resize(960, 560);
    ToolButton2 = FormHelpers::toolButton(this, "ToolButton2", QStringLiteral("书籍发放"), true);
    ToolButton4 = separator("ToolButton4");
    ToolButton3 = FormHelpers::toolButton(this, "ToolButton3", QStringLiteral("删除记录"), true);
    ToolButton12 = FormHelpers::toolButton(this, "ToolButton12", QStringLiteral("批量删除"), true);
    ToolButton12->hide();
    ToolButton13 = separator("ToolButton13");
    ToolButton5 = FormHelpers::toolButton(this, "ToolButton5", QStringLiteral("高级查询"), true);
    ToolButton6 = FormHelpers::toolButton(this, "ToolButton6", QStringLiteral("显示全部"), true);
    ToolButton7 = FormHelpers::toolButton(this, "ToolButton7", QStringLiteral("选择输出列"), true);
    ToolButton8 = FormHelpers::toolButton(this, "ToolButton8", QStringLiteral("导出数据"), true);
    ToolButton9 = FormHelpers::toolButton(this, "ToolButton9", QStringLiteral("报表打印"), true);
    ToolButton10 = FormHelpers::toolButton(this, "ToolButton10", QStringLiteral("退出操作"), true);
    Edit1 = FormHelpers::edit(this, "Edit1");
    Edit2 = FormHelpers::edit(this, "Edit2");
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("查询"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(handOutColumns());
    DBGridEh1->setShowFooter(true);
    // The editor calls this function to save a changed row. The ID comes from the row's hidden
    // column and is returned unchanged, since an update keeps the record's identity; the third
    // argument is not needed.
    m_editor = new catalogue::GridRowEditor(
        DBGridEh1, QStringLiteral("ID"), [this](int row, const QVariantMap &changes, bool) {
            const qint64 id = DBGridEh1->value(row, QStringLiteral("ID")).toLongLong();
            // this-> is required: inside the constructor the plain name db means the parameter,
            // which hides the method.
            HandOuts::update(this->db(), id, changes);
            return id;
        });

    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *> { ToolButton2, ToolButton4, ToolButton3, ToolButton12,
                                                         ToolButton13, ToolButton5, ToolButton6, ToolButton7,
                                                         ToolButton8, ToolButton9, ToolButton10 })
        bar->addWidget(w);
    bar->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    search->addWidget(new QLabel(QStringLiteral("书籍编号或名称"), this));
    search->addWidget(Edit1);
    search->addWidget(SpeedButton1);
    search->addWidget(new QLabel(QStringLiteral("读者编号或名称："), this));
    search->addWidget(Edit2);
    search->addWidget(SpeedButton2);
    search->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(search);
    top->addWidget(DBGridEh1);

    connect(ToolButton2, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton8Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TfrmBookFFman::ToolButton9Click);
    // reject is virtual, so this connection reaches the override below and a pending edit is saved
    // on exit too.
    connect(ToolButton10, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmBookFFman::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmBookFFman::SpeedButton2Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmBookFFman::SpeedButton1Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TfrmBookFFman::SpeedButton2Click);
}

QSqlDatabase TfrmBookFFman::db() const
{
    return Tdm::orMain(m_db);
}

// Query mode hides the writing buttons with their separators and also empties the list of editable
// fields, because hiding the buttons alone would leave the cells open to editing.
void TfrmBookFFman::setManageMode(bool manage)
{
    for (QWidget *w :
         std::initializer_list<QWidget *> { ToolButton2, ToolButton4, ToolButton3, ToolButton13 })
        w->setVisible(manage);
    DBGridEh1->setEditableFields(manage ? HandOuts::editableColumns() : QStringList());
}

// A failed save keeps the window open, so the entry is not lost.
void TfrmBookFFman::reject()
{
    // An edit not yet saved is saved when the window closes, as when the row is left.
    if (m_editor->editing() && !m_editor->post())
        return;
    QDialog::reject();
}

// Takes a condition without the word WHERE, its values in the order of its placeholders. An empty
// condition lists every row.
void TfrmBookFFman::open(const QString &where, const QVariantList &binds)
{
    // Sorting by ID after the book number gives hand-outs of the same book a fixed order.
    const QString sql = kSelect + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
        + QStringLiteral(R"( ORDER BY "书籍编号", "ID")");
    // The edit belongs to a row now in the grid, so it must be saved before other rows replace it.
    // If that fails, the old list stays.
    if (m_editor->editing() && !m_editor->post())
        return;
    if (!DBGridEh1->open(db(), sql, binds))
        Messages::instance().error(DBGridEh1->lastError());
}

// Empties both quick search fields, so they agree with the full list that is then loaded.
void TfrmBookFFman::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    ToolButton6Click();
}

void TfrmBookFFman::ToolButton6Click()
{
    open({}, {});
}

// Counts the matches of the first condition to decide which one to open. Both conditions must hold
// exactly one placeholder, and the second must be a LIKE, because it is bound to the pattern. If
// neither matches, the second opens as an empty list.
void TfrmBookFFman::search(const QString &first, const QString &second, const QString &text)
{
    // Typing 12 gives the pattern %12%. The text is escaped before the outer percent signs are
    // added, as these must remain wildcards.
    const QVariant like = QLatin1Char('%') + likeEscape(text) + QLatin1Char('%');
    // The bound value follows from the condition's own text: one containing LIKE in capitals gets
    // the pattern, an equality gets the text as typed.
    const QVariant firstBind = first.contains(QLatin1String("LIKE")) ? like : QVariant(text);
    bool any = false;
    try {
        any = Db::scalar(db(), QStringLiteral(R"(SELECT count(*) FROM "书籍发放" WHERE )") + first,
                         { firstBind })
                  .toLongLong()
            > 0;
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (any)
        open(first, { firstBind });
    else
        open(second, { like });
}

// Looks for the exact book number first, ignoring case, and turns to titles containing the text
// only if no number equals it.
void TfrmBookFFman::SpeedButton1Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入书籍编号或书籍名称！"));
        Edit1->setFocus();
        return;
    }
    const Dialect d;
    search(d.equalsIgnoreCase(QStringLiteral(R"("书籍编号")")),
           d.likeIgnoreCase(QStringLiteral(R"("书籍名称")")), Edit1->text());
}

// Here the number is matched by part as well: 12 finds readers 112 and 120. Names are searched
// only when no reader number contains the text.
void TfrmBookFFman::SpeedButton2Click()
{
    if (Edit2->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入读者编号或读者名称！"));
        Edit2->setFocus();
        return;
    }
    const Dialect d;
    search(d.likeIgnoreCase(QStringLiteral(R"("读者编号")")),
           d.likeIgnoreCase(QStringLiteral(R"("读者姓名")")), Edit2->text());
}

// Opens the entry window and reloads the grid afterwards, whether or not something was recorded.
void TfrmBookFFman::ToolButton2Click()
{
    if (m_editor->editing() && !m_editor->post())
        return;
    // Modal, so that the list shows what it recorded when it closes.
    circulation::execEntryDialog<TfrmBookFF>(m_db, "frmBookFF", this);
    DBGridEh1->reopen();
}

// An edit that cannot be saved stops the deletion before the question is put.
void TfrmBookFFman::ToolButton3Click()
{
    if (m_editor->editing() && !m_editor->post())
        return;
    circulation::deleteCurrentRow(DBGridEh1, QStringLiteral("ID"), QStringLiteral("是否确定删除当前记录？"),
                                  QStringLiteral("提示"), Messages::Icon::Warning,
                                  [this](qint64 id) { HandOuts::remove(db(), id); });
}

void TfrmBookFFman::ToolButton5Click()
{
    // The search window is obtained, not created, so its database, title and fields are set anew
    // on each use.
    TfrmFind *find = frmFind();
    if (!find)
        return;
    find->setDatabase(m_db);
    find->setWindowTitle(QStringLiteral("书籍发放查询"));
    QStringList texts;
    for (const char *f : { "书籍编号", "书籍名称", "读者编号", "读者姓名", "读者类型", "标准ISBN", "作者信息",
                           "中图分类", "分类名称", "出版社名", "出版地点", "出版日期" })
        texts << QString::fromUtf8(f);
    // The fields are given in three groups: texts, then numbers, then dates.
    find->setFields(QStringLiteral("书籍发放"), texts,
                    { QStringLiteral("发放数量"), QStringLiteral("价值金额") },
                    { QStringLiteral("发放日期") });
    find->exec();
    if (!find->Accepted)
        return;
    const CompiledCondition c = find->compiled();
    // An accepted search without conditions passes an empty string, so open() leaves out WHERE and
    // lists everything.
    open(c.isEmpty() ? QString() : c.wrapped(), c.binds);
}
