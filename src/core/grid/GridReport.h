#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DBGridEh;
class ExportRows;
class QPagedPaintDevice;
class QPainter;

// The grid printout: the page header (heading centred; a blank line, the
// print date and a blank line at the right), the column titles repeated on
// every page, then the rows with grid lines, and the page number below.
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

private:
    QString m_heading;
    QDate m_date;
    QStringList m_titles;
    QVector<int> m_widths;
    QVector<bool> m_numeric;
    QVector<QStringList> m_rows;
    QString m_error;
};

// Writes the printout of a grid to a PDF file; false when it cannot.
bool printGridToPdf(DBGridEh *grid, const QString &heading, const QString &path, QString *error = nullptr);

// The grid print command: the preview window, shown modally and released.
void PrintGridReport(DBGridEh *grid, const QString &heading);
