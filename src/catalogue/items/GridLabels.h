#pragma once

#include <QSqlDatabase>
#include <QString>

class DBGridEh;

namespace catalogue {

// A label template (barcodes, spine labels) previewed over every row of the
// grid's result, and its designer with the grid's fields of the table.
void printGridLabels(DBGridEh *grid, const QString &templateName);
void designGridLabels(DBGridEh *grid, const QSqlDatabase &db, const QString &table,
                      const QString &templateName);

} // namespace catalogue
