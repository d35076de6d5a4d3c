/*
 * Forwards printing to functions of the "print" module, so this code links no print library. The
 * first printer fills a table of entry points that later printers share. A device is made from
 * that table alone, so a non-null m_device implies a non-null m_entries, and the methods test just
 * the device.
 */
#include "platform/Printer.h"

#include "platform/Module.h"

#include <QPagedPaintDevice>

namespace platform {

// These signatures must match the module's functions exactly: the lookup casts the pointers and
// cannot check them.
struct Printer::Entries
{
    using New = QPagedPaintDevice *(const PrinterOptions &);
    using Resolution = int(QPagedPaintDevice *);
    using OutputFileName = QString(QPagedPaintDevice *);
    using PrintDialog = bool(QPagedPaintDevice *, QWidget *, int, int, int *, int *);
    using PageSetupDialog = bool(QPagedPaintDevice *, QWidget *);

    New *make = nullptr;
    Resolution *resolution = nullptr;
    OutputFileName *outputFileName = nullptr;
    PrintDialog *printDialog = nullptr;
    PageSetupDialog *pageSetupDialog = nullptr;
};

namespace {

// All of the module's entry points or none: a printer once made can do everything.
bool fill(Printer::Entries &e, QString *error)
{
    const QString print = QStringLiteral("print");
    // Stops at the first function missing, so the error names that one.
    return moduleFunction(print, "tsg_newPrinter", e.make, error)
        && moduleFunction(print, "tsg_printerResolution", e.resolution, error)
        && moduleFunction(print, "tsg_printerOutputFileName", e.outputFileName, error)
        && moduleFunction(print, "tsg_printDialog", e.printDialog, error)
        && moduleFunction(print, "tsg_pageSetupDialog", e.pageSetupDialog, error);
}

} // namespace

Printer::Printer(const PrinterOptions &options)
{
    // A failure lasts for this object, while a new Printer tries the module again.
    m_entries = functionTable<Entries, fill>(&m_error);
    if (m_entries)
        m_device.reset(m_entries->make(options));
}

Printer::~Printer() = default;

int Printer::resolution() const
{
    return m_device ? m_entries->resolution(m_device.get()) : 0;
}

QString Printer::outputFileName() const
{
    return m_device ? m_entries->outputFileName(m_device.get()) : QString();
}

bool Printer::printDialog(QWidget *parent, int first, int last)
{
    // Without a device this returns false, like a cancelled dialog; error() tells the two apart.
    return m_device && m_entries->printDialog(m_device.get(), parent, first, last, &m_from, &m_to);
}

bool Printer::pageSetupDialog(QWidget *parent)
{
    return m_device && m_entries->pageSetupDialog(m_device.get(), parent);
}

QStringList printerNames(QString *error)
{
    // Looked up apart from the table, so listing names does not depend on the other entry points.
    auto *names = moduleFunction<QStringList()>(QStringLiteral("print"), "tsg_printerNames", error);
    return names ? names() : QStringList();
}

} // namespace platform
