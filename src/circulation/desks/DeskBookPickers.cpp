/*
 * Opens the catalogue's picker windows for the circulation desks and hands back just the number or
 * ID chosen. The desks ask current() for the registered service, so they need not know the picker
 * classes. useCatalogue has to run before current() can return these pickers.
 */
#include "circulation/desks/DeskBookPickers.h"

#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "core/FormHelpers.h"
#include "core/WindowRegistry.h"

#include <QWidget>

namespace circulation {

namespace {

// The run's pickers of the catalogue.
class CatalogueBookPickers : public DeskBookPickers
{
public:
    // The kind is told by address, not by value: a copy of the periodicals kind would open the
    // book picker. The cast gives both branches of the choice one pointer type.
    std::optional<QString> pickNumber(QWidget *below, const ItemKind &items) override
    {
        WindowRegistry &r = WindowRegistry::instance();
        catalogue::SearchingPicker *p = &items == &ItemKind::periodicals()
            ? static_cast<catalogue::SearchingPicker *>(
                r.get<TfrmSelQikanLd>(QStringLiteral("frmSelQikanLd")))
            : r.get<TfrmSelBookLd>(QStringLiteral("frmSelBookLd"));
        if (!p)
            return std::nullopt;
        FormHelpers::placeBelow(p, below);
        p->exec();
        // exec() blocks until the picker closes; Picked then tells a choice from a cancelled
        // window.
        if (!p->Picked)
            return std::nullopt;
        return p->SelectedNo;
    }

    std::optional<qint64> chooseBook(QWidget *below, const QSqlDatabase &db, const QString &sql,
                                     const QVariantList &binds) override
    {
        auto *p = WindowRegistry::instance().get<TfrmSelBook>(QStringLiteral("frmSelBook"));
        if (!p || !p->setDataSource(db, sql, binds))
            return std::nullopt;
        FormHelpers::placeBelow(p, below);
        p->exec();
        if (!p->Picked)
            return std::nullopt;
        // The query given to chooseBook has to deliver a column "ID"; without a valid value the
        // choice counts as none.
        const QVariant id = p->value(QStringLiteral("ID"));
        if (!id.isValid())
            return std::nullopt;
        return id.toLongLong();
    }
};

} // namespace

DeskBookPickers *DeskBookPickers::current()
{
    return WindowRegistry::instance().service<DeskBookPickers>();
}

void DeskBookPickers::useCatalogue()
{
    // The registry shares ownership of the object, while current() hands out a plain pointer that
    // callers must not delete.
    WindowRegistry::instance().setService<DeskBookPickers>(std::make_shared<CatalogueBookPickers>());
}

} // namespace circulation
