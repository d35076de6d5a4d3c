#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DBGridEh;
class ExportRows;
class QFont;
class QFontMetricsF;
class QPaintDevice;
class QPagedPaintDevice;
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
class GridReport
{
public:
    GridReport() = default;
    // Takes every row of the grid's result now, so the pages stay the same
    // while the preview is open.
    void load(DBGridEh *grid);
    void load(ExportRows &rows);
    void setHeading(const QString &heading) { m_heading = heading; }
    QString heading() const { return m_heading; }
    void setPrintDate(const QDate &date) { m_date = date; }
    // The three lines at the right of the page header.
    QStringList rightLines() const;

    int rowCount() const { return int(m_rows.size()); }
    // Paints every page; a true return of keepGoing between pages goes on.
    // Returns the pages painted.
    int paint(QPagedPaintDevice *device, const std::function<bool(int page)> &keepGoing = {}) const;
    QString error() const { return m_error; }

    // The font sizes the printout tries, largest first (points).
    static constexpr double kLargestFont = 9.0;
    static constexpr double kSmallestFont = 7.0;

private:
    struct Layout;
    Layout layOut(QPagedPaintDevice *device) const;
    static QStringList cellLines(const Layout &l, const QFontMetricsF &measured, int column, const QString &text,
                                 const QFont &font, QPaintDevice *device);

    QString m_heading;
    QDate m_date;
    QStringList m_titles;
    QVector<bool> m_numeric;
    QVector<QStringList> m_rows;
    QStringList m_footers; // empty when the grid shows no footer
    QString m_error;
};

// Writes the printout of a grid to a PDF file; false when it cannot.
bool printGridToPdf(DBGridEh *grid, const QString &heading, const QString &path, QString *error = nullptr);

// The grid print command: the preview window, shown modally and released.
void PrintGridReport(DBGridEh *grid, const QString &heading);
