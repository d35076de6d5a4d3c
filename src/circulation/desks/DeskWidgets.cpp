/*
 * Builds the widgets the desks share, sets up their windows and formats their times and dates.
 * Nothing here keeps state: the widget makers hand back objects owned by the parent passed in, and
 * the rest work on what they are given. A desk makes its widgets and layout first and calls
 * makeDesk last, because the window size is taken from the finished layout.
 */
#include "circulation/desks/DeskWidgets.h"

#include "core/Clock.h"

#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace circulation::DeskWidgets {

QToolButton *tool(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // A click leaves the focus where it was, so the operator can go on typing in the same field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *repeat(QWidget *parent, QPushButton *command, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(command->text());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Goes through the command's own click, so a disabled command ignores its repeat as well. The
    // text above is copied once; a later change to the command's caption doesn't reach this
    // button.
    QObject::connect(b, &QToolButton::clicked, command, &QPushButton::click);
    return b;
}

QTreeWidget *listView(QWidget *parent, const char *name, const QList<QPair<QString, int>> &columns)
{
    auto *v = new QTreeWidget(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setRootIsDecorated(false);
    // Lets the view measure one row for all of them, which holds only while every row has the same
    // height.
    v->setUniformRowHeights(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setAllColumnsShowFocus(true);
    QStringList titles;
    for (const auto &c : columns)
        titles << c.first;
    v->setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).second > 0)
            v->setColumnWidth(i, columns.at(i).second);
    }
    // Otherwise the last column would fill the remaining space and its given width would be lost.
    v->header()->setStretchLastSection(false);
    return v;
}

int removeSelectedLine(QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return -1;
    // The row has to be read before the delete, since deleting an item also takes it out of the
    // tree. With the third line selected the answer is 2, which a caller can use as an index into
    // a list kept in the same order.
    const int row = list->indexOfTopLevelItem(selected.first());
    delete selected.first();
    return row;
}

void makeDesk(QDialog *desk, int width, int height)
{
    // This replaces all window flags and hides a window that is already visible, so it belongs
    // before the first showing.
    desk->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    desk->setModal(false);
    // The given size is a minimum, applied to width and height separately: a hint of 700 by 420
    // with 640 by 480 asked for gives 700 by 480.
    desk->setFixedSize(desk->sizeHint().expandedTo(QSize(width, height)));
}

QString clockText()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString dateText(const QDate &date)
{
    // An invalid date gives an empty string, so its cell stays blank.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace circulation::DeskWidgets
