#include "core/ListWindow.h"

#include "core/grid/DBGridEh.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridReport.h"
#include "core/grid/Tfmselectitem.h"

#include <QFrame>

void ListWindow::ToolButton7Click()
{
    if (Tfmselectitem *chooser = fmselectitem()) {
        chooser->GridColumns = DBGridEh1;
        chooser->exec();
    }
}

void ListWindow::ToolButton8Click()
{
    ExportGridToFile(DBGridEh1, ExportKind::Excel);
}

void ListWindow::ToolButton9Click()
{
    PrintGridReport(DBGridEh1, reportHeading());
}

QFrame *ListWindow::separator(const char *name)
{
    auto *f = new QFrame(this);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::VLine);
    return f;
}
