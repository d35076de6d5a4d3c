/*
 * Lists the operator accounts and lets them be added, changed and deleted. m_rows holds the loaded
 * accounts and m_model their names, row for row, so the table's current row indexes both. The
 * dialog is either Browsing, where the fields follow the selected row, or Adding or Editing, where
 * the table is locked until Button1Click saves or Button3Click cancels. Saving checks for a
 * duplicate name and for a remaining system manager in the same transaction as the write, then
 * reloads the list.
 */
#include "shell/setManDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Tdm.h"
#include "shell/loginDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// DBCheckBox n shows right column kRights[n - 1].
const char16_t *const kRights[6]
    = { u"系统设置", u"基本操作", u"系统管理", u"系统查询", u"统计分析", u"报表打印" };

// Uses the numbering of kRights and the check boxes, 1 to 6; every other n also falls to the last
// right. checkedRights does the reverse and must keep the same order.
bool right(const OperatorRights &r, int n)
{
    switch (n) {
    case 1:
        return r.systemSettings;
    case 2:
        return r.basicOperations;
    case 3:
        return r.systemManagement;
    case 4:
        return r.systemQuery;
    case 5:
        return r.statistics;
    default:
        return r.reportPrinting;
    }
}
} // namespace

TfrmSetMan::TfrmSetMan(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmSetMan"_s);
    setWindowTitle(u"管理员设置"_s);

    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({ u"用户名"_s });
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setMinimumWidth(160);
    // Connected after setModel, which gives the view a new selection model. The mode test keeps a
    // selection change from overwriting what is being typed.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_mode == Mode::Browsing)
            showRow();
    });

    DBEdit1 = FormHelpers::edit(this, "DBEdit1");
    DBEdit2 = FormHelpers::edit(this, "DBEdit2");
    DBEdit2->setEchoMode(QLineEdit::Password);
    auto *who = new QGroupBox(u"管理员"_s, this);
    auto *form = new QFormLayout(who);
    form->addRow(u"用户名："_s, DBEdit1);
    form->addRow(u"密码："_s, DBEdit2);

    auto *rights = new QGroupBox(u"权限"_s, this);
    auto *grid = new QGridLayout(rights);
    // Indexed from 1 to match the object names. Two per row: n = 1 lands in row 0, column 0 and n
    // = 4 in row 1, column 1.
    for (int n = 1; n <= 6; ++n) {
        DBCheckBox[n] = new QCheckBox(QString::fromUtf16(kRights[n - 1]), rights);
        DBCheckBox[n]->setObjectName(u"DBCheckBox%1"_s.arg(n));
        grid->addWidget(DBCheckBox[n], (n - 1) / 2, (n - 1) % 2);
    }

    Button2 = FormHelpers::button(this, "Button2", u"增加管理员(&A)"_s);
    Button4 = FormHelpers::button(this, "Button4", u"修改管理员(&E)"_s);
    Button5 = FormHelpers::button(this, "Button5", u"删除管理员(&D)"_s);
    Button6 = FormHelpers::button(this, "Button6", u"退出当前操作(&Q)"_s);
    Button1 = FormHelpers::button(this, "Button1", u"保存管理员(&B)"_s);
    Button3 = FormHelpers::button(this, "Button3", u"取消管理员(&Q)"_s);
    connect(Button1, &QPushButton::clicked, this, &TfrmSetMan::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSetMan::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmSetMan::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmSetMan::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmSetMan::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmSetMan::Button6Click);
    auto *buttons = new QGridLayout;
    buttons->addWidget(Button2, 0, 0);
    buttons->addWidget(Button4, 0, 1);
    buttons->addWidget(Button5, 0, 2);
    buttons->addWidget(Button1, 1, 0);
    buttons->addWidget(Button3, 1, 1);
    buttons->addWidget(Button6, 1, 2);

    auto *right = new QVBoxLayout;
    right->addWidget(who);
    right->addWidget(rights);
    right->addLayout(buttons);
    right->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addWidget(DBGridEh1);
    top->addLayout(right, 1);
    setMode(Mode::Browsing);
}

void TfrmSetMan::FormShow()
{
    reload();
    setMode(Mode::Browsing);
}

// Rebuilds both lists and selects the named account, or the first row if the name is empty or not
// found. After a database error, the rows read so far stay listed.
void TfrmSetMan::reload(const QString &select)
{
    // Cleared before the model, so that a selection change fired by removeRows finds no valid row
    // and does not show an old account.
    m_rows.clear();
    m_model->removeRows(0, m_model->rowCount());
    try {
        const QSqlDatabase db = Tdm::instance().ADOConnection1();
        QSqlQuery q
            = Db::exec(db, uR"(SELECT * FROM "管理员")"_s + FormHelpers::insertionOrder(db, u"管理员"_s));
        while (q.next()) {
            const QSqlRecord r = q.record();
            m_rows.append({ r.value(u"用户名"_s).toString(), OperatorRights::fromRecord(r) });
            m_model->appendRow(new QStandardItem(m_rows.last().name));
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    if (!select.isEmpty() && locate(select))
        return;
    if (!m_rows.isEmpty())
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    // Needed for an empty table, where no selection change occurs to blank the fields.
    showRow();
}

bool TfrmSetMan::locate(const QString &name)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name) {
            DBGridEh1->setCurrentIndex(m_model->index(i, 0));
            showRow();
            return true;
        }
    }
    return false;
}

// Gives -1 when nothing is selected or the row lies beyond m_rows; callers test for a negative
// value.
int TfrmSetMan::currentRow() const
{
    const int row = DBGridEh1->currentIndex().row();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void TfrmSetMan::showRow()
{
    const int row = currentRow();
    DBEdit1->setText(row >= 0 ? m_rows.at(row).name : QString());
    // The password is never filled in from the account. Left blank when an edit is saved, it means
    // the stored one is kept.
    DBEdit2->clear();
    for (int n = 1; n <= 6; ++n)
        DBCheckBox[n]->setChecked(row >= 0 && right(m_rows.at(row).rights, n));
}

void TfrmSetMan::setMode(Mode mode)
{
    m_mode = mode;
    const bool edit = mode != Mode::Browsing;
    DBEdit1->setEnabled(edit);
    DBEdit2->setEnabled(edit);
    for (int n = 1; n <= 6; ++n)
        DBCheckBox[n]->setEnabled(edit);
    Button1->setEnabled(edit);
    Button3->setEnabled(edit);
    Button2->setEnabled(!edit);
    Button4->setEnabled(!edit);
    Button5->setEnabled(!edit);
    // The table is locked during an edit so the selected row cannot change under the fields.
    // Button6 is not switched here and stays usable in every mode.
    DBGridEh1->setEnabled(!edit);
}

OperatorRights TfrmSetMan::checkedRights() const
{
    OperatorRights r;
    r.systemSettings = DBCheckBox[1]->isChecked();
    r.basicOperations = DBCheckBox[2]->isChecked();
    r.systemManagement = DBCheckBox[3]->isChecked();
    r.systemQuery = DBCheckBox[4]->isChecked();
    r.statistics = DBCheckBox[5]->isChecked();
    r.reportPrinting = DBCheckBox[6]->isChecked();
    return r;
}

void TfrmSetMan::Button2Click()
{
    m_original.clear();
    // The mode changes before setFocus, because a disabled field does not take the focus.
    setMode(Mode::Adding);
    DBEdit1->clear();
    DBEdit2->clear();
    for (int n = 1; n <= 6; ++n)
        DBCheckBox[n]->setChecked(false);
    DBEdit1->setFocus();
}

void TfrmSetMan::Button4Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The name itself may be edited, so the old one is kept to find the row when saving.
    m_original = m_rows.at(row).name;
    showRow();
    setMode(Mode::Editing);
    DBEdit1->setFocus();
}

void TfrmSetMan::Button1Click()
{
    if (m_mode == Mode::Browsing)
        return;
    Messages &msg = Messages::instance();
    // Spaces around the name are dropped; the password below is taken exactly as typed.
    const QString name = DBEdit1->text().trimmed();
    if (name.isEmpty()) {
        msg.warning(u"请输入用户名！"_s);
        DBEdit1->setFocus();
        return;
    }
    const QString password = DBEdit2->text();
    if (m_mode == Mode::Adding && password.isEmpty()) {
        msg.warning(u"请输入密码！"_s);
        DBEdit2->setFocus();
        return;
    }
    // An empty edit keeps the stored password; one that cannot be hashed is not stored at all.
    const QString hashed = password.isEmpty() ? QString() : Password::hash(password);
    if (!password.isEmpty() && hashed.isEmpty()) {
        const QString why = Password::unavailable();
        msg.error(why.isEmpty() ? u"密码没有保存。"_s : why);
        return;
    }
    const bool adding = m_mode == Mode::Adding;
    const OperatorRights rights = checkedRights();
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    try {
        Db::Transaction tx(db);
        // One row per name: the log-in finds the operator by it.
        const int same
            = Db::scalar(db, uR"(SELECT count(*) FROM "管理员" WHERE "用户名" = ?)"_s, { name }).toInt();
        // While editing, a match with the account's own old name is fine: saving "a" as "a" finds
        // one row and passes, renaming it to an existing "b" is refused. When adding, any match is
        // refused. Only counts have run so far, so leaving here changes nothing.
        if (same > 0 && (adding || name != m_original)) {
            msg.warning(u"该用户名已经存在！"_s);
            DBEdit1->setFocus();
            return;
        }
        // Someone must keep the right to manage the system.
        const QString managers = uR"(SELECT count(*) FROM "管理员" WHERE "系统管理" = ?)"_s;
        const int before = Db::scalar(db, managers, { true }).toInt();
        // Works out how many managers there would be after the save. Unticking the right on the
        // only one gives 1 + 0 - 1 = 0 and is refused; with two managers it gives 2 + 0 - 1 = 1
        // and passes. If nobody had the right before, the save is not blocked.
        int after = before + (rights.systemManagement ? 1 : 0);
        if (!adding) {
            const int self
                = Db::scalar(db, managers + uR"( AND "用户名" = ?)"_s, { true, m_original }).toInt();
            after -= self;
        }
        if (before > 0 && after == 0) {
            msg.warning(u"必须保留至少一个具有“系统管理”权限的管理员！"_s);
            return;
        }
        // Bound by position, in the column order of both statements below. That order puts 系统管理
        // before 基本操作, unlike the check boxes, so a change here has to be made in both statements
        // as well.
        const QVariantList flags = { rights.systemSettings, rights.systemManagement, rights.basicOperations,
                                     rights.systemQuery,    rights.statistics,       rights.reportPrinting };
        if (adding) {
            QVariantList values = { name, hashed };
            values << flags;
            Db::exec(db,
                     uR"(INSERT INTO "管理员" ("用户名", "密码", "系统设置", "系统管理", "基本操作", )"
                     R"("系统查询", "统计分析", "报表打印") VALUES (?, ?, ?, ?, ?, ?, ?, ?))"_s,
                     values);
        } else {
            QString sql
                = uR"(UPDATE "管理员" SET "用户名" = ?, "系统设置" = ?, "系统管理" = ?, "基本操作" = ?, )"
                  uR"("系统查询" = ?, "统计分析" = ?, "报表打印" = ?)"_s;
            QVariantList values = { name };
            values << flags;
            // The password column joins the statement only when a new one was typed. Its value
            // must be added before m_original, whose placeholder comes last: eight values without
            // a password, nine with one.
            if (!hashed.isEmpty()) {
                sql += uR"(, "密码" = ?)"_s;
                values << hashed;
            }
            sql += uR"( WHERE "用户名" = ?)"_s;
            values << m_original;
            // The account was renamed or deleted elsewhere since it was loaded. The throw skips
            // the commit and shows the message through the handler below.
            if (Db::execCount(db, sql, values) < 1)
                throw DbError(u"管理员“%1”已不存在。"_s.arg(m_original));
        }
        tx.commit();
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // If operators rename their own account, the log-in form must follow, because the password
    // dialog looks up its row by that name.
    if (!adding && name != m_original) {
        if (Tfrmlogin *login = frmlogin(); login && login->OperatorName == m_original)
            login->OperatorName = name;
    }
    msg.info(u"保存成功！"_s);
    // Back to Browsing before the reload, so the fields follow the selection again as the list is
    // rebuilt.
    setMode(Mode::Browsing);
    reload(name);
}

// Refills the fields from m_rows without asking the database; after a cancelled add, the row
// selected before is shown again.
void TfrmSetMan::Button3Click()
{
    setMode(Mode::Browsing);
    showRow();
}

void TfrmSetMan::Button5Click()
{
    const int row = currentRow();
    // The last account in the list cannot be deleted, whatever its rights.
    if (row < 0 || m_rows.size() <= 1)
        return;
    Messages &msg = Messages::instance();
    const QString name = m_rows.at(row).name;
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    try {
        if (m_rows.at(row).rights.systemManagement) {
            // Counted in the database and not in m_rows, which may be out of date. This comes
            // before the question, so the operator is not asked to confirm a deletion that would
            // be refused.
            const int managers
                = Db::scalar(db, uR"(SELECT count(*) FROM "管理员" WHERE "系统管理" = ?)"_s, { true })
                      .toInt();
            if (managers <= 1) {
                msg.warning(u"必须保留至少一个具有“系统管理”权限的管理员！"_s);
                return;
            }
        }
        if (!msg.confirm(u"是否确定删除当前管理员？"_s, u"确认"_s, Messages::Icon::Question))
            return;
        Db::exec(db, uR"(DELETE FROM "管理员" WHERE "用户名" = ?)"_s, { name });
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    reload();
}

void TfrmSetMan::Button6Click()
{
    // An edit in progress is dropped without a question before the dialog closes.
    if (editing())
        Button3Click();
    accept();
}
