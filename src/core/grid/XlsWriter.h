#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// A cell of an exported row: text, or a number that spreadsheets keep as one.
struct ExportCell
{
    QString text;
    bool numeric = false;
    double number = 0;
};

// Writes an Excel 97-2003 workbook (BIFF8 in a compound file). The first row
// is the title row; a sheet holds at most 65,536 rows, so longer exports go on
// into further sheets that repeat the title row.
class XlsWriter
{
public:
    XlsWriter();
    void setColumnWidths(const QVector<int> &pixels) { m_widths = pixels; }
    void setTitles(const QStringList &titles);
    void addRow(const QVector<ExportCell> &cells);
    bool save(QIODevice *device, QString *error = nullptr);

    static constexpr int kRowsPerSheet = 65536;

private:
    struct Sheet
    {
        QByteArray cells;
        int rows = 0;
        int columns = 0;
    };
    void startSheet();
    void writeCells(Sheet &sheet, int row, const QVector<ExportCell> &cells, quint16 xf);
    quint32 stringIndex(const QString &text);
    QList<QByteArray> workbookStream() const;
    void sheetStream(int index, QList<QByteArray> *chunks) const;
    QByteArray sstRecords() const;

    QStringList m_titles;
    QVector<int> m_widths;
    QVector<Sheet> m_sheets;
    QHash<QString, quint32> m_stringIndex;
    QStringList m_strings;
    quint32 m_stringTotal = 0;
};

// The compound file (OLE2, version 3) around one stream.
bool writeCompoundFile(QIODevice *device, const QString &streamName, const QByteArray &stream,
                       QString *error = nullptr);
// The same with the stream given in chunks, written one after the other.
bool writeCompoundFile(QIODevice *device, const QString &streamName, const QList<QByteArray> &stream,
                       QString *error = nullptr);
