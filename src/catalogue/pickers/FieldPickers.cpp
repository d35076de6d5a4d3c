/*
 * Runs the class and publisher windows as modal pickers and turns the choice into an optional
 * value.
 */
#include "catalogue/pickers/FieldPickers.h"

#include "catalogue/pickers/OwnPicker.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/booktypeslDlg.h"

#include <QPushButton>

namespace catalogue {

// Nothing comes back on a cancel, nor when the selected node's text does not split into its parts.
std::optional<NodeParts> pickClass(QWidget *owner, const QSqlDatabase &db)
{
    auto *p = registryOrOwnPicker<Tfrmbooktypesl>(QStringLiteral("frmbooktypesl"), owner);
    p->setDatabase(db);
    p->exec();
    if (!p->Picked)
        return std::nullopt;
    const NodeParts parts = splitNodeText(p->selectedText());
    if (!parts.ok)
        return std::nullopt;
    return parts;
}

std::optional<Publisher> pickPublisher(QWidget *owner, const QSqlDatabase &db)
{
    auto *p = registryOrOwnPicker<Tfrmchubanshe>(QStringLiteral("frmchubanshe"), owner);
    p->setDatabase(db);
    // Has to precede exec(), which returns only once the window has closed.
    p->Button1->show();
    p->exec();
    if (!p->Picked)
        return std::nullopt;
    return p->current();
}

} // namespace catalogue
