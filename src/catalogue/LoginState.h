#pragma once

#include <QSqlDatabase>
#include <QString>

// What the catalogue windows read of the log-in: the operator's name and the
// switches of "参数设置". The log-in form keeps them while the program runs;
// without one (tools, tests of a lone window) they come from the database.
namespace catalogue {

QString currentOperatorName();
// 一对一: 1 = a row is one copy, 0 = a row is a title with counts.
int currentOneToOne(const QSqlDatabase &db);
// 种类条件, the title grouping (not yet checked against the table).
QString currentKindCondition(const QSqlDatabase &db);

} // namespace catalogue
