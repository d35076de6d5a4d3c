#include "platform/Printer.h"

#include "platform/Module.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPagedPaintDevice>

namespace platform {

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

template <class F> bool resolve(F *&f, const char *symbol, QString *error)
{
    f = moduleFunction<F>(QStringLiteral("print"), symbol, error);
    return f;
}

} // namespace

// All of the module's entry points or none: a printer once made can do
// everything. A failure is not kept, the next printer tries again.
const Printer::Entries *Printer::entries(QString *error)
{
    static QMutex mutex;
    static Entries resolved;
    static bool ready = false;
    QMutexLocker lock(&mutex);
    if (!ready) {
        Entries e;
        if (!(resolve(e.make, "tsg_newPrinter", error)
              && resolve(e.resolution, "tsg_printerResolution", error)
              && resolve(e.outputFileName, "tsg_printerOutputFileName", error)
              && resolve(e.printDialog, "tsg_printDialog", error)
              && resolve(e.pageSetupDialog, "tsg_pageSetupDialog", error)))
            return nullptr;
        resolved = e;
        ready = true;
    }
    return &resolved;
}

Printer::Printer(const PrinterOptions &options)
{
    m_entries = entries(&m_error);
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
    return m_device && m_entries->printDialog(m_device.get(), parent, first, last, &m_from, &m_to);
}

bool Printer::pageSetupDialog(QWidget *parent)
{
    return m_device && m_entries->pageSetupDialog(m_device.get(), parent);
}

QStringList printerNames(QString *error)
{
    auto *names = moduleFunction<QStringList()>(QStringLiteral("print"), "tsg_printerNames", error);
    return names ? names() : QStringList();
}

} // namespace platform
