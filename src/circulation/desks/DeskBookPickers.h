#pragma once

#include "circulation/loans/ItemKind.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

class QWidget;

namespace circulation {

// The book pickers the desks open, placed below a field: the searching
// picker that hands back a 书籍编号, and the picker that browses the
// several books a look-up found. Registered at start-up; tests put their
// own in the window registry.
class DeskBookPickers
{
public:
    virtual ~DeskBookPickers() = default;
    // The chosen item number (书籍编号, 期刊编号), nothing when the operator
    // chose none.
    virtual std::optional<QString> pickNumber(QWidget *below, const ItemKind &items) = 0;
    // The ID of the row chosen from the query's result.
    virtual std::optional<qint64> chooseBook(QWidget *below, const QSqlDatabase &db, const QString &sql,
                                             const QVariantList &binds)
        = 0;

    // The registered pickers, or nullptr.
    static DeskBookPickers *current();
    // Registers the catalogue's TfrmSelBookLd, TfrmSelQikanLd and TfrmSelBook.
    static void useCatalogue();
};

} // namespace circulation
