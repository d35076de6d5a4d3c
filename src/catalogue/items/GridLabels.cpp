/*
 * Feeds label templates from a grid: printing copies its rows into report data, designing needs
 * just the field names.
 */
#include "catalogue/items/GridLabels.h"

#include "catalogue/items/CatalogueDb.h"
#include "core/grid/DBGridEh.h"
#include "core/reportengine/ReportData.h"
#include "core/reportengine/ReportEngine.h"

namespace catalogue {

void printGridLabels(DBGridEh *grid, const QString &templateName)
{
    GridQueryModel *m = grid->queryModel();
    // The grid loads rows in parts; without this the loop would print only those loaded so far.
    m->fetchAll();
    QList<QVariantList> rows;
    const int width = int(m->fieldNames().size());
    for (int r = 0; r < m->loadedRows(); ++r) {
        QVariantList row;
        row.reserve(width);
        for (int f = 0; f < width; ++f)
            row.append(m->value(r, f));
        rows.append(row);
    }
    ReportEngine::preview(templateName, ReportData(m->fieldNames(), rows));
}

void designGridLabels(DBGridEh *grid, const QSqlDatabase &db, const QString &table,
                      const QString &templateName)
{
    // An empty optional means the error was already shown, so the designer stays closed.
    if (const auto fields = designFields(grid->queryModel()->fieldNames(), db, table))
        ReportEngine::design(templateName, *fields);
}

} // namespace catalogue
