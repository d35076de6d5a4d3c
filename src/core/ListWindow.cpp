/*
 * Gives list dialogs a shared grid and the column chooser, export and print commands that work on
 * it. A derived window calls makeGrid() first, because DBGridEh1 is nullptr until then and the
 * commands pass it on unchecked. The three ToolButton slots merely lead to the protected commands,
 * which derived windows can also call directly.
 */
#include "core/ListWindow.h"

#include "core/FormHelpers.h"
#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "core/grid/Tfmselectitem.h"

#include <QFrame>
#include <QToolButton>

ListWindow::ListWindow(const char *objectName, const QString &caption, QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 600);
}

void ListWindow::ToolButton7Click()
{
    chooseColumns();
}

void ListWindow::ToolButton8Click()
{
    exportList(ExportKind::Excel);
}

void ListWindow::ToolButton9Click()
{
    printList();
}

void ListWindow::chooseColumns()
{
    // The chooser may be null, and then the command does nothing. It needs the grid before exec(),
    // which blocks until the dialog closes.
    if (Tfmselectitem *chooser = fmselectitem()) {
        chooser->GridColumns = DBGridEh1;
        chooser->exec();
    }
}

void ListWindow::exportList(ExportKind kind)
{
    ExportGridToFile(DBGridEh1, kind);
}

void ListWindow::printList()
{
    // The heading is asked for at each print, so a derived window can build it from its current
    // state.
    PrintGridReport(DBGridEh1, reportHeading());
}

DBGridEh *ListWindow::makeGrid(const GridColumns &columns, bool oddRowTint)
{
    // The window owns the grid as its parent; callers must not delete it.
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(columns);
    DBGridEh1->setShowFooter(true);
    DBGridEh1->setOddRowTint(oddRowTint);
    return DBGridEh1;
}

QToolButton *ListWindow::tool(const char *name, const QString &caption)
{
    return FormHelpers::toolButton(this, name, caption, true);
}

QFrame *ListWindow::separator(const char *name)
{
    auto *f = new QFrame(this);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::VLine);
    return f;
}
