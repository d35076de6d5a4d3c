#pragma once

#include "core/FormHelpers.h"

#include <QList>
#include <QPair>
#include <QString>

class QDate;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

// Parts the circulation desks build alike.
namespace circulation::DeskWidgets {

using FormHelpers::button;
using FormHelpers::edit;
QToolButton *tool(QWidget *parent, const char *name, const QString &text);
// A flat toolbar button that repeats a command button; named when a name is given.
QToolButton *repeat(QWidget *parent, QPushButton *command, const QString &name = {});

// A read-only report view with whole-row selection; columns (title, width).
QTreeWidget *listView(QWidget *parent, const char *name, const QList<QPair<QString, int>> &columns);
// Removes the list's selected line and answers its row; -1 when no line is
// selected. The current line is not enough: focus alone makes one current.
int removeSelectedLine(QTreeWidget *list);

// Modeless, on top of the other windows, with a fixed border.
void makeDesk(QDialog *desk, int width, int height);

// The footer clock's text: the time now.
QString clockText();
// A date of a desk's list: "yyyy-MM-dd".
QString dateText(const QDate &date);

} // namespace circulation::DeskWidgets
