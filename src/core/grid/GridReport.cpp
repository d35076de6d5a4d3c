/*
 * Builds a print preview for a grid and opens it only if setReport returns true.
 */
#include "core/grid/GridReport.h"

#include "core/grid/TfrmYulan2.h"

#include <memory>

void PrintGridReport(DBGridEh *grid, const QString &heading)
{
    auto preview = std::make_unique<TfrmYulan2>();
    if (preview->setReport(grid, heading))
        preview->exec();
}
