/*
 * Base behaviour of the item dialogs: finds the row being edited, keeps it and the fields in step,
 * and drops its changes when the dialog is cancelled or closed.
 */
#include "catalogue/items/ItemDialog.h"

#include "catalogue/items/CatalogueDb.h"
#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/pickers/FieldPickers.h"
#include "core/LoginState.h"
#include "core/Tdm.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace catalogue {

ItemDialog::ItemDialog(const QString &listName, const QString &addCaption, QWidget *parent,
                       RecordFields::DateMode dates)
    : FormShowHook(parent), m_fields(dates), m_listName(listName), m_addCaption(addCaption)
{ }

ItemRecord *ItemDialog::record() const
{
    // A record set directly wins, then the owner, then the list looked up by name; with none of
    // these the result is null, which callers must check.
    if (m_record)
        return m_record;
    EditRowOwner *list = m_owner ? m_owner : m_listName.isEmpty() ? nullptr : editRowOwner(m_listName);
    return list ? &list->editRow() : nullptr;
}

QSqlDatabase ItemDialog::database() const
{
    return m_owner ? m_owner->database() : Tdm::orMain(m_db);
}

bool ItemDialog::numbersTyped() const
{
    const ItemRecord *r = record();
    return !r || m_fields.numbersTyped(r->table());
}

bool ItemDialog::isAddMode() const
{
    // The window title is the mode flag, so changing the caption changes the mode.
    return !m_addCaption.isEmpty() && windowTitle() == m_addCaption;
}

void ItemDialog::setValue(const QString &column, const QVariant &value)
{
    // The row takes the value even when the dialog has no field for the column.
    if (ItemRecord *r = record())
        r->setValue(column, value);
    if (m_fields.contains(column))
        m_fields.setText(column, RecordFields::shownText(value));
}

bool ItemDialog::takePublisher()
{
    const std::optional<Publisher> chosen = pickPublisher(this, database());
    if (!chosen)
        return false;
    setValue(QStringLiteral("出版社名"), chosen->name);
    setValue(QStringLiteral("出版地点"), chosen->place);
    return true;
}

void ItemDialog::lockCopyCounts(std::initializer_list<QWidget *> counts)
{
    // Only the value 1 locks the counts; otherwise they are made editable again.
    const bool oneToOne = LoginState::instance().oneToOne(database()) == 1;
    for (QWidget *count : counts) {
        if (auto *e = qobject_cast<QLineEdit *>(count))
            e->setReadOnly(oneToOne);
    }
}

void ItemDialog::cancelRow()
{
    // One close can come here twice, because QDialog::closeEvent calls reject() on a visible
    // dialog. The isEditing test keeps the second pass from cancelling a row no longer in edit.
    if (ItemRecord *r = record(); r && r->isEditing())
        r->cancel();
}

void ItemDialog::BitBtn2Click()
{
    reject();
}

void ItemDialog::reject()
{
    cancelRow();
    QDialog::reject();
}

void ItemDialog::closeEvent(QCloseEvent *event)
{
    cancelRow();
    QDialog::closeEvent(event);
}

} // namespace catalogue
