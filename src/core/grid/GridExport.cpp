/*
 * Writes the shown columns of a grid to an Excel, RTF, text or HTML file. A row source hands over
 * one row of cells at a time, and the writer pulls rows until there are none, then asks the source
 * for an error, since a failed read ends the rows just as the end of the result does. Rows come
 * from the model when it has them all and otherwise from running its query again. The three
 * text-based kinds go out in pieces, while the workbook is saved once after the last row.
 */
#include "core/grid/GridExport.h"

#include "core/Dialect.h"
#include "core/FileWrite.h"
#include "core/Messages.h"
#include "core/grid/DBGridEh.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The caller reuses its cells from row to row, so each member is set on every call. With
// numberText off a numeric cell carries only its number, and its text is emptied so that none is
// left over from the row before.
void setCell(ExportCell &c, const QVariant &v, const GridColumn &column, bool numberText)
{
    c.numeric = !v.isNull() && GridQueryModel::isNumeric(v);
    c.number = c.numeric ? v.toDouble() : 0;
    if (c.numeric && !numberText)
        c.text.clear();
    else
        c.text = GridQueryModel::displayText(v, column);
}

// Reads forward only and has no way back to the first row, so each export needs a new object. It
// keeps a plain pointer to the grid's model, which must outlive it, while the columns are a copy
// taken at construction.
class GridRows : public ExportRows
{
public:
    explicit GridRows(DBGridEh *grid) : m_model(grid->queryModel())
    {
        const GridColumns cols = grid->columns();
        for (int c = 0; c < cols.size(); ++c) {
            if (!cols.at(c).visible || cols.at(c).isRowNumber())
                continue;
            m_shown.append(cols.at(c));
        }
        // m_fields runs parallel to m_shown: entry i is the result field behind shown column i.
        for (const GridColumn &c : std::as_const(m_shown))
            m_fields.append(m_model->fieldIndex(c.field));
        // Decided once, here. An open result with rows still to fetch is read by a query of its
        // own, so the export holds the whole result and not just the rows loaded so far.
        m_fromModel = !m_model->isOpen() || m_model->allFetched();
    }

    QStringList titles() const override
    {
        QStringList t;
        for (const GridColumn &c : m_shown)
            t.append(c.title);
        return t;
    }

    QVector<int> widths() const override
    {
        QVector<int> w;
        for (const GridColumn &c : m_shown)
            w.append(c.width);
        return w;
    }

    bool next(QVector<ExportCell> &cells) override
    {
        cells.resize(m_shown.size());
        if (m_fromModel) {
            if (m_row >= m_model->loadedRows())
                return false;
            for (int i = 0; i < m_shown.size(); ++i)
                setCell(cells[i], m_model->value(m_row, m_fields.at(i)), m_shown.at(i), m_numberText);
            ++m_row;
            return true;
        }
        // The query starts with the first row asked for, so a failure to run it appears through
        // next() and error(), not at construction.
        if (!m_query) {
            m_query = std::make_unique<QSqlQuery>(m_model->database());
            m_query->setForwardOnly(true);
            // selectList() also fills m_queryFields, which the reading below depends on. Both
            // texts go into one arg() call, so a "%1" inside the grid's own SQL is left alone.
            bool ok = m_query->prepare(
                QStringLiteral("SELECT %1 FROM (%2) tsg_rows").arg(selectList(), m_model->orderedSql()));
            if (ok) {
                for (const QVariant &v : m_model->binds())
                    m_query->addBindValue(v);
                ok = m_query->exec();
            }
            if (!ok) {
                m_error = m_query->lastError().databaseText().trimmed();
                if (m_error.isEmpty())
                    m_error = m_query->lastError().text();
                return false;
            }
        }
        // False means the end or a failure; only lastError() tells them apart.
        if (!m_query->next()) {
            if (m_query->lastError().isValid())
                m_error = m_query->lastError().text();
            return false;
        }
        for (int i = 0; i < m_shown.size(); ++i) {
            const int f = m_queryFields.at(i);
            setCell(cells[i], f >= 0 ? m_query->value(f) : QVariant(), m_shown.at(i), m_numberText);
        }
        return true;
    }

    // Only the fields written are read again (a list's pictures stay in the
    // database). The names are the result's own; a result with a name twice
    // is read whole, as an outer query could not tell them apart.
    QString selectList()
    {
        const QStringList names = m_model->fieldNames();
        // These positions stay right when "*" is returned, since the outer query then gives the
        // same fields in the same order.
        m_queryFields = m_fields;
        for (int i = 0; i < names.size(); ++i) {
            for (int k = i + 1; k < names.size(); ++k) {
                if (names.at(i).compare(names.at(k), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("*");
            }
        }
        QStringList picked;
        // Rewrites each index to its place in the shorter select list, naming a repeated field
        // once. Shown fields 2, 1, 2 select two columns and become 0, 1, 0. An index outside the
        // result becomes -1, which next() turns into an empty cell.
        for (int &f : m_queryFields) {
            if (f < 0 || f >= names.size()) {
                f = -1;
                continue;
            }
            const QString quoted = Dialect::quote(names.at(f));
            qsizetype at = picked.indexOf(quoted);
            if (at < 0) {
                at = picked.size();
                picked.append(quoted);
            }
            f = int(at);
        }
        // With no field to read, a constant still yields one record per result row, so the row
        // count stays right.
        return picked.isEmpty() ? QStringLiteral("1 AS tsg_none") : picked.join(QStringLiteral(", "));
    }

    QString error() const override { return m_error; }
    void setNumberText(bool on) override { m_numberText = on; }

private:
    GridQueryModel *m_model;
    bool m_numberText = true;
    GridColumns m_shown;
    QVector<int> m_fields;
    QVector<int> m_queryFields; // the same in the query run again
    bool m_fromModel = true;
    int m_row = 0;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_error;
};

// Tabs and line ends separate cells and rows in the text export, so one inside a value would shift
// everything after it.
QString flat(QString s)
{
    for (QChar &c : s) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return s;
}

QByteArray rtfText(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u < 0x20) {
            out.append(' ');
        } else if (u < 0x80) {
            out.append(char(u));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)));
            out.append('?');
        }
    }
    return out;
}

// Takes the right edge of each cell, not its width, counted in twips from the left of the row.
QByteArray rtfRowStart(const QVector<int> &rights)
{
    QByteArray r = "\\trowd\\trgaph60\\trleft0";
    for (int x : rights)
        r += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\br"
             "drw10\\cellx"
            + QByteArray::number(x);
    return r + "\n";
}

bool writeAll(QIODevice *device, const QByteArray &bytes, QString *error)
{
    // A short write counts as a failure, just like the -1 of a device error.
    if (device->write(bytes) == bytes.size())
        return true;
    if (error)
        *error = device->errorString();
    return false;
}

} // namespace

std::unique_ptr<ExportRows> gridRows(DBGridEh *grid)
{
    return std::make_unique<GridRows>(grid);
}

namespace GridExport {

Kind kindOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Excel:
        return { QStringLiteral("Excel文件(*.xls)"), QStringLiteral(".xls") };
    case ExportKind::Word:
        return { QStringLiteral("Word文件(*.rtf)"), QStringLiteral(".rtf") };
    case ExportKind::Text:
        return { QStringLiteral("文本文件(*.txt)"), QStringLiteral(".txt") };
    case ExportKind::Web:
        return { QStringLiteral("网页文件(*.htm)"), QStringLiteral(".htm") };
    }
    return {};
}

QString withExtension(const QString &chosen, ExportKind kind)
{
    const QString e = kindOf(kind).extension;
    // The ending is compared without case, so "list.XLS" stays as it is, while "list.v2" becomes
    // "list.v2.xls".
    return chosen.endsWith(e, Qt::CaseInsensitive) ? chosen : chosen + e;
}

// The title line is not counted, and *written is set only on success. After a failure the device
// may already hold earlier pieces of the text-based kinds.
bool write(ExportKind kind, ExportRows &rows, QIODevice *device, qint64 *written, QString *error)
{
    const QStringList titles = rows.titles();
    const QVector<int> widths = rows.widths();
    QVector<ExportCell> cells;
    qint64 count = 0;
    // Rows end either at the end of the result or on a failure.
    auto finished = [&]() -> bool {
        if (!rows.error().isEmpty()) {
            if (error)
                *error = rows.error();
            return false;
        }
        return true;
    };
    switch (kind) {
    case ExportKind::Excel: {
        XlsWriter xls;
        // Must come before the first next(), as the setting is applied while a row's cells are
        // filled.
        rows.setNumberText(false); // the workbook keeps numbers as numbers
        xls.setTitles(titles);
        xls.setColumnWidths(widths);
        while (rows.next(cells)) {
            xls.addRow(cells);
            ++count;
        }
        // The read error is checked first, so a result that broke off is not saved as a workbook.
        if (!finished() || !xls.save(device, error))
            return false;
        break;
    }
    case ExportKind::Text: {
        // The UTF-8 byte order mark lets programs that open the file recognise its encoding.
        QByteArray buffer = "\xEF\xBB\xBF";
        QStringList line;
        for (const QString &t : titles)
            line.append(flat(t));
        buffer += line.join(QLatin1Char('\t')).toUtf8() + "\r\n";
        while (rows.next(cells)) {
            line.clear();
            for (const ExportCell &c : std::as_const(cells))
                line.append(flat(c.text));
            buffer += line.join(QLatin1Char('\t')).toUtf8() + "\r\n";
            ++count;
            // Flushing beyond 1 MiB keeps memory use level however many rows there are; the
            // remainder is written after the loop.
            if (buffer.size() > (1 << 20)) {
                if (!writeAll(device, buffer, error))
                    return false;
                buffer.clear();
            }
        }
        if (!finished() || !writeAll(device, buffer, error))
            return false;
        break;
    }
    case ExportKind::Web: {
        QByteArray buffer = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>";
        for (const QString &t : titles)
            buffer += "<th>" + t.toHtmlEscaped().toUtf8() + "</th>";
        buffer += "</tr>\n";
        while (rows.next(cells)) {
            buffer += "<tr>";
            // Numeric cells have a text here because numberText stays on for this kind.
            for (const ExportCell &c : std::as_const(cells))
                buffer += (c.numeric ? "<td align=\"right\">" : "<td>") + c.text.toHtmlEscaped().toUtf8()
                    + "</td>";
            buffer += "</tr>\n";
            ++count;
            if (buffer.size() > (1 << 20)) {
                if (!writeAll(device, buffer, error))
                    return false;
                buffer.clear();
            }
        }
        buffer += "</table>\n</body>\n</html>\n";
        if (!finished() || !writeAll(device, buffer, error))
            return false;
        break;
    }
    case ExportKind::Word: {
        // Cell borders at the grid's widths, one pixel being 15 twips.
        QVector<int> rights;
        int x = 0;
        for (int w : widths) {
            // Edges add up, with 20 pixels as the least width: widths 40 and 10 give edges at 600
            // and 900.
            x += std::max(20, w) * 15;
            rights.append(x);
        }
        const QByteArray rowStart = rtfRowStart(rights);
        QByteArray buffer = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset134 "
                            "\\'cb\\'ce\\'cc\\'e5;}}\n"
                            "\\paperw16838\\paperh11906\\margl720\\margr720\\margt720\\margb720\\landscape\n"
                            "\\f0\\fs20\n";
        buffer += rowStart;
        for (const QString &t : titles)
            buffer += "\\pard\\intbl\\b " + rtfText(t) + "\\b0\\cell\n";
        buffer += "\\row\n";
        while (rows.next(cells)) {
            // \trowd describes a single row, so the definition is repeated for each one.
            buffer += rowStart;
            for (const ExportCell &c : std::as_const(cells))
                buffer
                    += (c.numeric ? "\\pard\\intbl\\qr " : "\\pard\\intbl ") + rtfText(c.text) + "\\cell\n";
            buffer += "\\row\n";
            ++count;
            if (buffer.size() > (1 << 20)) {
                if (!writeAll(device, buffer, error))
                    return false;
                buffer.clear();
            }
        }
        buffer += "\\pard\\par\n}\n";
        if (!finished() || !writeAll(device, buffer, error))
            return false;
        break;
    }
    }
    if (written)
        *written = count;
    return true;
}

// Returns the number of rows, or -1 on failure; 0 is a good export of an empty result, so callers
// must test for less than zero.
qint64 writeFile(ExportKind kind, ExportRows &rows, const QString &path, QString *error)
{
    qint64 written = 0;
    const bool ok = FileWrite::write(
        path, [&](QIODevice *file, QString *reason) { return write(kind, rows, file, &written, reason); }, error);
    return ok ? written : -1;
}

} // namespace GridExport

bool ExportGridToFile(DBGridEh *grid, ExportKind kind)
{
    Messages &m = Messages::instance();
    const GridExport::Kind k = GridExport::kindOf(kind);
    const QString chosen = m.saveFileName(QStringLiteral("导出数据"), QString(), k.filter);
    // Cancelling here or declining to replace a file returns false without a message; only a
    // failed write reports one.
    if (chosen.isEmpty())
        return false;
    const QString path = GridExport::withExtension(chosen, kind);
    // Tested after the extension is added, because that is the file written: "list" chosen in the
    // dialog may land on an existing "list.xls".
    if (QFileInfo::exists(path)
        && !m.confirm(QStringLiteral("已经存在此文件【") + path + QStringLiteral("】，是否替换？"),
                      QStringLiteral("确认"), Messages::Icon::Warning))
        return false;
    const std::unique_ptr<ExportRows> rows = gridRows(grid);
    QString error;
    if (GridExport::writeFile(kind, *rows, path, &error) < 0) {
        m.error(QStringLiteral("导出失败：【%1】%2").arg(path, error));
        return false;
    }
    // The file is already written, so the answer does not affect the result.
    if (m.confirm(QStringLiteral("文件导出成功！路径为【") + path + QStringLiteral("】是否现在打开此文件？"),
                  QStringLiteral("提示确认"), Messages::Icon::Information))
        m.openDocument(path);
    return true;
}
