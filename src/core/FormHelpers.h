#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QSqlDatabase;
class QPushButton;
class QToolButton;
class QWidget;

// Small helpers the windows share: the builders of their buttons and fields,
// placing, number checks, list order.
namespace FormHelpers {

QPushButton *button(QWidget *parent, const char *name, const QString &caption);
QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false);
// A text-only tool button; flat (auto-raised) in the list toolbars.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, bool autoRaise = false);
// The dialogs' bottom row: widgets at the left, a stretch, widgets at the right.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> left, std::initializer_list<QWidget *> right);
// Makes a window about to be shown transient for `owner`'s window (for the
// active window when no owner is given), so that the window manager keeps it
// above that window: a desk stays on top of the others, and what it opens
// must show above it.
void tieTo(QWidget *window, QWidget *owner = nullptr);
// Places a picker below `field` and ties it to the field's window (to the
// active window without a field).
void placeBelow(QWidget *picker, QWidget *field);
// A whole number as typed; false (and a message, focus on the edit) otherwise.
bool integerOf(QLineEdit *edit, qlonglong *value);
// A decimal number as typed ("0.1", "2"); false with a message otherwise.
bool decimalOf(QLineEdit *edit, QString *value);

// " ORDER BY ..." that lists a table without a key column in the order its
// rows were added (an index on a text key would sort them by that text).
// Physical order: PostgreSQL moves a row at every update.
QString insertionOrder(const QSqlDatabase &db);
// The same for a table of the main database: by its auto-number column
// where the table has it (stable on both engines; an older database may
// lack it), else physical order. Throws DbError when the columns cannot be read.
QString insertionOrder(const QSqlDatabase &db, const QString &table);

} // namespace FormHelpers
