#pragma once

#include "core/reportengine/PreparedReport.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
class QWidget;

// Printing and PDF output of prepared reports through the printer module
// (platform/Printer.h).
namespace ReportPrinting {

// The message when there is nothing to print on.
QString noPrinterText();
// False too when the printer module cannot be loaded.
bool hasPrinter();

// A portrait or landscape layout of the page size, no margins (the report's
// own margins are part of its pages).
QPageLayout pageLayout(const QSizeF &pageSizeMm);

// Writes the report as a PDF file, whole or not at all.
bool toPdf(const PreparedReport &report, const QString &path, QString *error);

// The print dialog, then printing. No printer installed, or no printer
// module: the message and false; a blank report prints nothing.
bool print(const PreparedReport &report, QWidget *parent);

// The texts of the pages, page by page, in reading order (for "保存" as text).
QString toText(const PreparedReport &report);
// The same texts as lines of cells: a line per row of items, the page marks
// on lines of their own; then as a web page and as an Excel workbook.
QVector<QStringList> toLines(const PreparedReport &report);
QString toHtml(const PreparedReport &report);
bool toXls(const PreparedReport &report, QIODevice *device, QString *error);

} // namespace ReportPrinting
