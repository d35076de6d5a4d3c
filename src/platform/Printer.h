#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// The system's printers and PDF files through Qt Print Support, which is the
// module "print" (platform/Module.h), loaded with the first printer, so that
// starting the program neither loads nor links it. A printer is painted on,
// and its page layout set and read, as a QPagedPaintDevice.
namespace platform {

struct PrinterOptions
{
    bool highResolution = true; // the printer's own resolution, else the screen's
    bool pdf = false; // a PDF file in place of the system's printer
    QString outputFileName;
    QString creator;
    QString docName;
    bool fullPage = false; // the origin at the paper's corner, not at the margins
    int resolution = 0; // dots per inch; 0 keeps the mode's
};

class Printer
{
public:
    explicit Printer(const PrinterOptions &options = {});
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // Null when the module cannot be loaded; error() then says why.
    QPagedPaintDevice *device() const { return m_device.get(); }
    QString error() const { return m_error; }

    int resolution() const;
    QString outputFileName() const;

    // The print dialog over pages first..last with a choice of pages; false
    // when it is cancelled. Accepted, fromPage()..toPage() are the pages to
    // print: 1..0 for all of them.
    bool printDialog(QWidget *parent, int first, int last);
    int fromPage() const { return m_from; }
    int toPage() const { return m_to; }
    // The page set-up dialog; accepted, the device has the page layout chosen.
    bool pageSetupDialog(QWidget *parent);

    struct Entries; // the module's entry points

private:

    std::unique_ptr<QPagedPaintDevice> m_device;
    const Entries *m_entries = nullptr;
    QString m_error;
    int m_from = 1;
    int m_to = 0;
};

// The names of the system's printers; none, with the reason in *error, when
// the module cannot be loaded.
QStringList printerNames(QString *error = nullptr);

} // namespace platform
