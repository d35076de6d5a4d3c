#pragma once

#include "core/grid/GridPrintLayout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class DBGridEh;
class ExportRows;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The grid printout: the page header (heading centred; a blank line, the
// print date and a blank line at the right), the column titles repeated on
// every page, the rows with grid lines, the footer line of counts and sums
// after the last row, and the page number below.
//
// Every value is printed whole. The columns take the width of their longest
// value; when the table is wider than the page the font gets smaller, down to
// a legible minimum, then text columns wrap their lines, and when that is not
// enough the columns go on over further pages, each repeating the first
// column (the row number) so that the parts of a row can be matched.
//
// The work goes in steps that a window can spread over its event loop: the
// rows are read (readRows), then measured against the page (beginLayout) and
// placed on pages (layOutRows); a page can be painted once it is placed
// (GridPrintLayout makes the layout, GridPrintPages paints it).
class GridPrintout
{
public:
    GridPrintout();
    ~GridPrintout();
    GridPrintout(const GridPrintout &) = delete;
    GridPrintout &operator=(const GridPrintout &) = delete;

    // Takes the grid's columns and footers; its rows come with readRows(),
    // every row of the result in the grid's order.
    void setSource(DBGridEh *grid);
    // Reads up to `count` more rows; false once every row is read (or the
    // reading failed: error()). stopReading() keeps the rows read so far.
    bool readRows(int count);
    void stopReading();
    bool allRead() const { return !m_source; }
    // Every row at once.
    void load(DBGridEh *grid);

    void setHeading(const QString &heading) { m_heading = heading; }
    QString heading() const { return m_heading; }
    void setPrintDate(const QDate &date) { m_date = date; }
    // The three lines at the right of the page header.
    QStringList rightLines() const;
    int rowCount() const { return int(m_table.rows.size()); }
    QString error() const { return m_error; }

    // Measures the rows read against the device's page and starts placing
    // them; layOutRows places up to `count` more rows and is false once every
    // row read is placed. Pages are counted as they are completed.
    void beginLayout(QPagedPaintDevice *device);
    bool layOutRows(int count);
    bool laidOut() const;
    bool hasLayout() const { return bool(m_layout); }
    int pageCount() const;
    // The resolution and page the layout was made for.
    int layoutDpi() const;

    // Paints one page (from 0) of the layout in the layout's units, the
    // printable area's top left at the origin; a painter on another device (a
    // screen) brings its own scale.
    void paintPage(QPainter &painter, int page) const;
    // The paper and its printable area, in the layout's units.
    QRectF paperRect() const;
    QRectF printableRect() const;
    // Paints the pages laid out on a device of the layout's page; a false
    // return of keepGoing between pages stops. Returns the pages painted.
    int paintPages(QPagedPaintDevice *device, const std::function<bool(int page)> &keepGoing = {}) const;
    // Lays every row read out on the device and paints every page.
    int paint(QPagedPaintDevice *device, const std::function<bool(int page)> &keepGoing = {});

    // The font sizes the printout tries, largest first (points).
    static constexpr double kLargestFont = GridPrintText::kLargestFont;
    static constexpr double kSmallestFont = GridPrintText::kSmallestFont;

private:
    QString m_heading;
    QDate m_date;
    GridPrintTable m_table;
    bool m_numbered = false; // a row number goes first
    bool m_anyFooter = false;
    std::unique_ptr<ExportRows> m_source;
    QString m_error;
    std::unique_ptr<GridPrintLayout> m_layout;
};

// Writes the printout of a grid to a PDF file; false when it cannot.
bool printGridToPdf(DBGridEh *grid, const QString &heading, const QString &path, QString *error = nullptr);
