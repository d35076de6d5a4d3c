/*
 * Collects one publisher's ISBN, name and place and stores them. startAdd or startEdit prepares
 * the dialog, and the choice, kept in m_editing and m_originalIsbn, decides whether saving inserts
 * or updates. Saved and Stored carry the result to the caller.
 */
#include "catalogue/publishers/addcbsDlg.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogue;

TfrmAddCbs::TfrmAddCbs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddCbs"));
    setWindowTitle(QStringLiteral("添加修改出版社"));
    auto *group = new QGroupBox(QStringLiteral("出版社信息"), this);
    auto makeEdit = [group](const char *name) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    DBEdit1 = makeEdit("DBEdit1");
    DBEdit2 = makeEdit("DBEdit2");
    DBEdit3 = makeEdit("DBEdit3");
    for (QLineEdit *required : { DBEdit1, DBEdit2 })
        required->setStyleSheet(QStringLiteral("background-color: rgb(255,255,225);"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("标准ISBN："), DBEdit1);
    form->addRow(QStringLiteral("出版社名："), DBEdit2);
    form->addRow(QStringLiteral("出版地点："), DBEdit3);

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default; without this, Enter in a field would press one
    // of them.
    for (QPushButton *b : { BitBtn1, BitBtn2 })
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddCbs::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmAddCbs::BitBtn2Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TfrmAddCbs::startAdd()
{
    m_editing = false;
    m_originalIsbn.clear();
    // Reset at each start, so a reused dialog does not report the save of an earlier row.
    Saved = false;
    for (QLineEdit *e : { DBEdit1, DBEdit2, DBEdit3 })
        e->clear();
    DBEdit1->setFocus();
}

void TfrmAddCbs::startEdit(const Publisher &row)
{
    m_editing = true;
    // Kept apart from DBEdit1, because the user may change the ISBN while the update still needs
    // the old key.
    m_originalIsbn = row.isbn;
    Saved = false;
    DBEdit1->setText(row.isbn);
    DBEdit2->setText(row.name);
    DBEdit3->setText(row.place);
    DBEdit1->setFocus();
}

void TfrmAddCbs::BitBtn1Click()
{
    const Publisher p { DBEdit1->text(), DBEdit2->text(), DBEdit3->text() };
    const QString refusal = publisherInputError(p);
    // Only an empty ISBN or name is refused, ISBN first, so a filled ISBN means the name is the
    // field to focus.
    if (!refusal.isEmpty()) {
        Messages::instance().warning(refusal);
        (p.isbn.isEmpty() ? DBEdit1 : DBEdit2)->setFocus();
        return;
    }
    try {
        if (m_editing)
            updatePublisher(Tdm::orMain(m_db), m_originalIsbn, p);
        else
            insertPublisher(Tdm::orMain(m_db), p);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Reached only when the write succeeded; a DbError returns above and leaves Saved false.
    Saved = true;
    Stored = p;
    accept();
}

void TfrmAddCbs::BitBtn2Click()
{
    Saved = false;
    // The qualified call matters: a plain reject() would run the override below, which calls this
    // slot again without end.
    QDialog::reject();
}

// QDialog calls this for Escape and the close box, so both end like the cancel button.
void TfrmAddCbs::reject()
{
    BitBtn2Click();
}
