#pragma once

#include <QSqlDatabase>
#include <QString>

class QLineEdit;
class QWidget;

// What the statistics windows share: their connection and small widget makers.
namespace reports {

// The given connection, or the data module's main connection.
QSqlDatabase statsDb(const QSqlDatabase &given);
// Today as the windows write it.
QString todayText();
// A read-only edit named as its component.
QLineEdit *valueEdit(QWidget *parent, const char *name);

} // namespace reports
