/*
 * Edits one entry of a periodical's contents: the fields are filled from an ItemRecord, and saving
 * writes them back and inserts or updates the row in the contents table. Loading, saving and
 * cancelling all get their row from record(), which must already be in insert or edit state, or
 * the save does nothing. The window title steers the save as well: under "添加期刊目录" it can go
 * straight on to another entry, under any other title it closes the dialog. Leaving without saving
 * cancels the open row.
 */
#include "catalogue/periodicals/addqikanMuluDlg.h"

#include "catalogue/items/EditRowOwner.h"
#include "catalogue/periodicals/QikanList.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogue;

TfrmAddQikanMulu *frmAddQikanMulu()
{
    return WindowRegistry::instance().get<TfrmAddQikanMulu>(QStringLiteral("frmAddQikanMulu"));
}

TfrmAddQikanMulu::TfrmAddQikanMulu(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmAddQikanMulu"));
    auto *group = new QGroupBox(QStringLiteral("目录信息"), this);
    auto *form = new QFormLayout(group);
    // Holds the address of each member pointer, so the loop can create the widget and assign the
    // member in one step. The column must be the table's own name for the field, since it becomes
    // the key of the stored value.
    const struct
    {
        QLineEdit **edit;
        const char *name;
        const char *caption;
        const char *column;
    } rows[] = { { &DBEdit1, "DBEdit1", "期刊名称：", "期刊名称" },
                 { &DBEdit2, "DBEdit2", "期刊刊次：", "期刊刊次" },
                 { &DBEdit3, "DBEdit3", "标题：", "标题" },
                 { &DBEdit4, "DBEdit4", "关键词：", "关键词" },
                 { &DBEdit5, "DBEdit5", "作者：", "作者" } };
    for (const auto &r : rows) {
        *r.edit = FormHelpers::edit(group, r.name);
        form->addRow(QString::fromUtf8(r.caption), *r.edit);
        m_fields.add(QString::fromUtf8(r.column), *r.edit);
        (*r.edit)->installEventFilter(this);
    }
    // The tinted fields are the ones BitBtn1Click() insists on.
    for (QLineEdit *e : { DBEdit1, DBEdit2, DBEdit3 })
        e->setStyleSheet(QStringLiteral("background-color: #FBFBC6;"));
    // Gets no event filter, unlike the line edits, so Enter starts a new line here instead of
    // moving on.
    DBMemo1 = new QPlainTextEdit(group);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    form->addRow(QStringLiteral("备注："), DBMemo1);
    m_fields.add(QStringLiteral("备注"), DBMemo1);

    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("保存(&S)"));
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddQikanMulu::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmAddQikanMulu::BitBtn2Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 }));
    resize(460, 340);
}

QSqlDatabase TfrmAddQikanMulu::database() const
{
    return Tdm::orMain(m_db);
}

// A record set in m_record takes precedence over the edit row of the contents window. The result
// is null when neither exists, so callers have to test it.
ItemRecord *TfrmAddQikanMulu::record() const
{
    if (m_record)
        return m_record;
    EditRowOwner *w = editRowOwner(QStringLiteral("frmqikanMulu"));
    return w ? &w->editRow() : nullptr;
}

void TfrmAddQikanMulu::FormShow()
{
    m_fields.load(record());
    DBEdit1->setFocus();
}

// Enter walks from DBEdit1 to DBEdit5 and saves on the last. Returning true uses the key up, so
// QDialog does not act on it as well; a watched object outside the chain gives index -1 and is
// passed on.
bool TfrmAddQikanMulu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QList<QLineEdit *> chain = { DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5 };
            const qsizetype i = chain.indexOf(qobject_cast<QLineEdit *>(watched));
            if (i >= 0 && i + 1 < chain.size())
                chain.at(i + 1)->setFocus();
            else if (i >= 0)
                BitBtn1Click();
            return i >= 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddQikanMulu::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    for (const auto &[edit, text] : { std::pair { DBEdit1, QStringLiteral("请输入期刊名称！") },
                                      std::pair { DBEdit2, QStringLiteral("请输入期刊刊次！") },
                                      std::pair { DBEdit3, QStringLiteral("请输入期刊标题！") } }) {
        if (edit->text().isEmpty()) {
            msg.warning(text);
            edit->setFocus();
            return;
        }
    }
    // Kept before the record is reused, so that the next entry of the same issue starts with both
    // filled in.
    const QString title = DBEdit1->text();
    const QString issue = DBEdit2->text();
    m_fields.store(r);
    try {
        if (r->state() == ItemRecord::State::Insert)
            r->stored(RowStore::insertRow(database(), contentsTable(), r->values()));
        else {
            RowStore::updateRow(database(), contentsTable(), r->id(), r->changes());
            r->stored(r->id());
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // Sent after stored(), when the id is that of the saved row, and before beginInsert() turns
    // the record into a new one.
    emit rowStored(r->id());
    if (windowTitle() != QStringLiteral("添加期刊目录")) {
        msg.info(QStringLiteral("期刊目录修改成功！"));
        accept();
        return;
    }
    if (!msg.confirm(QStringLiteral("期刊目录添加成功！是否继续添加？"), QStringLiteral("提示"),
                     Messages::Icon::Warning)) {
        accept();
        return;
    }
    r->beginInsert({ { QStringLiteral("期刊名称"), title }, { QStringLiteral("期刊刊次"), issue } });
    m_fields.load(r);
    DBEdit1->setFocus();
}

// Does nothing after a completed save, when the record is no longer being edited. If the user went
// on to a further entry, the unsaved new row is what gets cancelled.
void TfrmAddQikanMulu::cancelRow()
{
    if (ItemRecord *r = record(); r && r->isEditing())
        r->cancel();
}

void TfrmAddQikanMulu::BitBtn2Click()
{
    reject();
}

// Esc also ends up here, so it drops the row just as the cancel button does.
void TfrmAddQikanMulu::reject()
{
    cancelRow();
    QDialog::reject();
}

// QDialog::closeEvent() calls reject() on a visible dialog, so cancelRow() can be reached twice;
// its isEditing() test allows for that.
void TfrmAddQikanMulu::closeEvent(QCloseEvent *event)
{
    cancelRow();
    QDialog::closeEvent(event);
}
