/*
 * Shows the reader types in a grid, one row per type, and lets the user add, change, delete or
 * pick one. Each showing clears the earlier pick, sets the editing buttons by the user's right,
 * loads the list and then fits the widths to the titles. Adding and changing go through one edit
 * dialog that is prepared before it runs, and deleting goes straight to ReaderTypes; a successful
 * change ends in a reload, so the grid follows the table. Picked and the grid's current row
 * together carry the result of a pick out of the window.
 */
#include "circulation/readers/readertypeDlg.h"

#include "circulation/readers/ReaderTypes.h"
#include "circulation/readers/addrdtypeDlg.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

using circulation::ReaderTypes;

namespace {

GridColumns typeColumns()
{
    const auto money = QStringLiteral("0.00##");
    auto c = [](const char *field, const char *title) {
        return GridColumn::of(QString::fromUtf8(field), QString::fromUtf8(title), 70);
    };
    // The field names must be those of the table: the first two periodical fields begin with 杂志
    // and the other four with 期刊, while their titles all say 期刊. A change of wording belongs in
    // the title argument, not in the field.
    return { GridColumn::of(QStringLiteral("类型名称"), QStringLiteral("类型名称"), 100),
             c("书籍借出册数", "书籍|借出册数"),
             c("书籍借出天数", "书籍|借出天数"),
             c("书籍续借次数", "书籍|续借次数"),
             c("书籍续借天数", "书籍|续借天数"),
             c("书籍每日租金", "书籍|每日租金").withFormat(money),
             c("书籍超期罚款", "书籍|超期罚款").withFormat(money),
             c("杂志借出册数", "期刊|借出册数"),
             c("杂志借出天数", "期刊|借出天数"),
             c("期刊续借次数", "期刊|续借次数"),
             c("期刊续借天数", "期刊|续借天数"),
             c("期刊每日租金", "期刊|每日租金").withFormat(money),
             c("期刊超期罚款", "期刊|超期罚款").withFormat(money),
             c("无限制", "无限制") };
}

} // namespace

Tfrmreadertype::Tfrmreadertype(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmreadertype"));
    setWindowTitle(QStringLiteral("读者类型设置"));
    resize(900, 420);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(typeColumns());
    Button2 = FormHelpers::button(this, "Button2", QStringLiteral("增加读者类型(&A)"));
    Button4 = FormHelpers::button(this, "Button4", QStringLiteral("修改读者类型(&E)"));
    Button5 = FormHelpers::button(this, "Button5", QStringLiteral("删除读者类型(&D)"));
    Button1 = FormHelpers::button(this, "Button1", QStringLiteral("选中读者类型(&S)"));
    Button6 = FormHelpers::button(this, "Button6", QStringLiteral("退出类型操作(&Q)"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { Button2, Button4, Button5, Button1, Button6 })
        buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QVBoxLayout(this);
    top->addWidget(DBGridEh1);
    top->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &Tfrmreadertype::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &Tfrmreadertype::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tfrmreadertype::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &Tfrmreadertype::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &Tfrmreadertype::Button6Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tfrmreadertype::DBGridEh1DblClick);
}

QSqlDatabase Tfrmreadertype::db() const
{
    return Tdm::orMain(m_db);
}

TfrmAddRdType *Tfrmreadertype::editor()
{
    // The run's dialog on the run's database; a dialog of its own otherwise.
    if (!m_db.isValid()) {
        if (auto *d = WindowRegistry::instance().get<TfrmAddRdType>(QStringLiteral("frmAddRdType")))
            return d;
    }
    // Also reached when the registry holds no such dialog. The dialog is built once and kept for
    // later calls; as a child of this window it is deleted with it.
    if (!m_editor)
        m_editor = new TfrmAddRdType(m_db, this);
    return m_editor;
}

bool Tfrmreadertype::mayEdit()
{
    return CommandGate::mayRun(QStringLiteral("N7"));
}

void Tfrmreadertype::FormShow()
{
    // The same window can be shown many times, so a pick from the last showing must not survive.
    // It also covers closing without a button: the flag is then still false.
    Picked = false;
    for (QPushButton *b : { Button2, Button4, Button5 })
        b->setEnabled(mayEdit());
    reload();
    // Measured after the reload, on the header as the opened list leaves it.
    fitTitles();
}

void Tfrmreadertype::fitTitles()
{
    // Each title whole in the font and skin the window shows with, and the
    // window wide enough for all of them as far as the screen allows.
    const QHeaderView *h = DBGridEh1->horizontalHeader();
    // Starts with all the width that is not columns, plus room for the vertical scroll bar whether
    // or not it is showing. With a window of 900, a viewport of 870 and a scroll bar of 15 this
    // gives 45; columns adding up to 1010 then ask for a window of 1055.
    int wanted
        = width() - DBGridEh1->viewport()->width() + DBGridEh1->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < h->count(); ++c) {
        // Columns are only widened here: a designed width of 100 stays when the title needs 80,
        // and becomes 120 when the title needs 120.
        DBGridEh1->setColumnWidth(c, std::max(DBGridEh1->columnWidth(c), h->sectionSizeHint(c)));
        // Hidden columns take no room in the window.
        if (!h->isSectionHidden(c))
            wanted += DBGridEh1->columnWidth(c);
    }
    if (const QScreen *s = screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    // The window only grows, so a size the user has already made larger is kept.
    if (wanted > width())
        resize(wanted, height());
}

void Tfrmreadertype::reload(const QString &select)
{
    // The names are quoted to stand as identifiers in the statement built below.
    QStringList cols;
    for (const QString &c : ReaderTypes::columns())
        cols << Dialect::quote(c);
    // Rows come in the order they were added, as the table holds them.
    const QString order = FormHelpers::insertionOrder(db());
    // The order text is put directly behind the table name, so it must be empty or a clause that
    // can stand there. Both places are filled by one arg call, which keeps a percent sign in a
    // column name from being taken for a place marker.
    if (!DBGridEh1->open(
            db(),
            QStringLiteral(R"(SELECT %1 FROM "读者类型"%2)").arg(cols.join(QLatin1String(", ")), order)))
        Messages::instance().error(DBGridEh1->lastError());
    if (select.isEmpty())
        return;
    // Puts the cursor back on the type just saved. The comparison is exact, and when no loaded row
    // matches, the current row stays as the opening left it.
    for (int row = 0; row < DBGridEh1->loadedRows(); ++row) {
        if (DBGridEh1->value(row, QStringLiteral("类型名称")).toString() == select) {
            DBGridEh1->setCurrentRow(row);
            break;
        }
    }
}

QString Tfrmreadertype::currentName() const
{
    if (DBGridEh1->currentRow() < 0)
        return {};
    return DBGridEh1->currentValue(QStringLiteral("类型名称")).toString();
}

void Tfrmreadertype::Button2Click()
{
    // Asked again at the click, since the button's state dates from the last showing and the slot
    // can be called without the button.
    if (!mayEdit())
        return;
    TfrmAddRdType *d = editor();
    d->startAdd();
    d->setWindowTitle(QStringLiteral("添加读者类型"));
    // The edit field still holds the name after the dialog has closed; it is trimmed because
    // reload looks for an exact match.
    if (d->exec() == QDialog::Accepted)
        reload(d->DBEdit1->text().trimmed());
}

void Tfrmreadertype::Button4Click()
{
    if (!mayEdit())
        return;
    const QString name = currentName();
    if (name.isEmpty())
        return;
    // Declared outside the try block so that only the lookup is guarded and the edit dialog runs
    // after it.
    std::optional<circulation::ReaderType> type;
    try {
        // The type is read afresh from the database, not taken from the grid, so the dialog starts
        // from the current values even when the list is older.
        type = ReaderTypes::find(db(), name);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // The type has been removed since the list was loaded, so there is nothing to edit.
    if (!type)
        return;
    TfrmAddRdType *d = editor();
    d->startEdit(*type);
    d->setWindowTitle(QStringLiteral("修改读者类型"));
    if (d->exec() == QDialog::Accepted)
        reload(d->DBEdit1->text().trimmed());
}

void Tfrmreadertype::Button5Click()
{
    if (!mayEdit())
        return;
    const QString name = currentName();
    if (name.isEmpty())
        return;
    if (!Messages::instance().confirm(QStringLiteral("是否确定删除当前读者类型？"), QStringLiteral("确认"),
                                      Messages::Icon::Question))
        return;
    try {
        ReaderTypes::remove(db(), name);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        // After a failed deletion the list is left as it is, with the same row current.
        return;
    }
    reload();
}

void Tfrmreadertype::Button1Click()
{
    // Set before accept, because accept ends a running exec and the caller reads the flag next.
    Picked = true;
    accept();
}

void Tfrmreadertype::Button6Click()
{
    Picked = false;
    reject();
}

void Tfrmreadertype::DBGridEh1DblClick()
{
    // A double click counts as a pick only where the pick button is offered. isHidden tells
    // whether the button itself was hidden, independent of whether its window is on the screen.
    if (!Button1->isHidden())
        Button1Click();
}
