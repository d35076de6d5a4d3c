#include "catalogue/items/ItemDialog.h"

#include "catalogue/items/BookRecord.h"
#include "catalogue/items/CatalogueDb.h"
#include "catalogue/items/EditRowOwner.h"
#include "catalogue/pickers/FieldPickers.h"

#include <QShowEvent>

namespace catalogue {

ItemDialog::ItemDialog(const QString &listName, const QString &addCaption, QWidget *parent)
    : QDialog(parent), m_listName(listName), m_addCaption(addCaption)
{ }

BookRecord *ItemDialog::record() const
{
    if (m_record)
        return m_record;
    EditRowOwner *list = editRowOwner(m_listName);
    return list ? &list->editRow() : nullptr;
}

QSqlDatabase ItemDialog::database() const
{
    return catalogueDb(m_db);
}

bool ItemDialog::isAddMode() const
{
    return !m_addCaption.isEmpty() && windowTitle() == m_addCaption;
}

void ItemDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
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

} // namespace catalogue
