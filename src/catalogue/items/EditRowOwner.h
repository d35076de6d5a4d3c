#pragma once

#include <QSqlDatabase>
#include <QString>

namespace catalogue {

class ItemRecord;

// The list whose edit row an item dialog works on. The dialog knows its list
// only through this, so a list may open its dialog without the two units
// including each other.
class EditRowOwner
{
public:
    virtual ~EditRowOwner() = default;
    virtual ItemRecord &editRow() = 0;
    virtual QSqlDatabase database() const = 0;
    // A row the dialog stored.
    virtual void rowStored(qint64 id) { Q_UNUSED(id); }
};

// The registry's window of that name as the owner of an edit row (made on
// first use, as the list's accessor does); nullptr when there is none.
EditRowOwner *editRowOwner(const QString &windowName);

} // namespace catalogue
