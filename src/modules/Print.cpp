// Printers, their dialogs and PDF output over Qt Print Support, a module of
// its own (platform/Module.h). Every device handed out is a QPrinter.
#include "platform/Printer.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#define TSG_PRINT_EXPORT extern "C" Q_DECL_EXPORT

namespace {

// The cast is unchecked, so the functions below must be given only devices made by tsg_newPrinter;
// another kind of QPagedPaintDevice would be undefined behaviour.
QPrinter *printerOf(QPagedPaintDevice *device)
{
    return static_cast<QPrinter *>(device);
}

} // namespace

// The printer has no parent and no reference to it is kept here, so the caller owns it. Options
// left empty, false or zero keep Qt's own defaults.
TSG_PRINT_EXPORT QPagedPaintDevice *tsg_newPrinter(const platform::PrinterOptions &o)
{
    auto *printer = new QPrinter(o.highResolution ? QPrinter::HighResolution : QPrinter::ScreenResolution);
    if (o.pdf)
        printer->setOutputFormat(QPrinter::PdfFormat);
    // Qt returns to the native format when given an empty file name, so skipping empty names also
    // preserves the PDF format set above.
    if (!o.outputFileName.isEmpty())
        printer->setOutputFileName(o.outputFileName);
    if (!o.creator.isEmpty())
        printer->setCreator(o.creator);
    if (!o.docName.isEmpty())
        printer->setDocName(o.docName);
    if (o.fullPage)
        printer->setFullPage(true);
    if (o.resolution > 0)
        printer->setResolution(o.resolution);
    return printer;
}

TSG_PRINT_EXPORT int tsg_printerResolution(QPagedPaintDevice *device)
{
    return printerOf(device)->resolution();
}

TSG_PRINT_EXPORT QString tsg_printerOutputFileName(QPagedPaintDevice *device)
{
    return printerOf(device)->outputFileName();
}

// Choosing pages 3 to 5 gives from 3 and to 5. Without a page range the pair is 1 and 0, an empty
// range that tells the caller no selection was made. On cancel both are left untouched.
TSG_PRINT_EXPORT bool tsg_printDialog(QPagedPaintDevice *device, QWidget *parent, int first, int last,
                                      int *from, int *to)
{
    QPrinter *printer = printerOf(device);
    QPrintDialog dialog(printer, parent);
    dialog.setMinMax(first, last);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *from = 1;
    *to = 0;
    if (printer->printRange() == QPrinter::PageRange) {
        *from = printer->fromPage();
        *to = printer->toPage();
    }
    return true;
}

TSG_PRINT_EXPORT bool tsg_pageSetupDialog(QPagedPaintDevice *device, QWidget *parent)
{
    QPageSetupDialog dialog(printerOf(device), parent);
    return dialog.exec() == QDialog::Accepted;
}

TSG_PRINT_EXPORT QStringList tsg_printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}
