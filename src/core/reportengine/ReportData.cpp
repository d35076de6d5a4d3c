/*
 * Copies a query, a model or a list of records into plain rows and columns, then answers lookups
 * by row and column name. The three factory functions each build a field list and a matching list
 * of rows and hand both to the constructor, which indexes the names. Lookups by name go through
 * fieldIndex() to a column number and then to the bounds-checked value(). A bad row, an unknown
 * name or a null source yields an invalid QVariant or empty data rather than an error.
 */
#include "core/reportengine/ReportData.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

ReportData::ReportData(const QStringList &fields, const QList<QVariantList> &rows)
    : m_fields(fields), m_rows(rows)
{
    // A repeated name maps to its last column, since insert() replaces. With fields "Id" and "ID",
    // an exact lookup finds 0 or 1, while "iD" falls back to "id" and finds 1.
    for (int i = 0; i < m_fields.size(); ++i) {
        m_index.insert(m_fields.at(i), i);
        m_lowerIndex.insert(m_fields.at(i).toLower(), i);
    }
}

ReportData ReportData::fromQuery(QSqlQuery &query)
{
    if (!query.isActive())
        return {};
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    QList<QVariantList> rows;
    const bool rewind = !query.isForwardOnly();
    // Negative when the cursor stands on no row; the restore below then puts it before the first
    // row.
    const int at = query.at();
    if (rewind)
        query.seek(QSql::BeforeFirstRow);
    while (query.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << query.value(i);
        rows << row;
    }
    // Leave the window's current row where it was.
    if (rewind)
        query.seek(at >= 0 ? at : int(QSql::BeforeFirstRow));
    return ReportData(fields, rows);
}

ReportData ReportData::fromModel(QAbstractItemModel *model)
{
    if (!model)
        return {};
    // Models such as QSqlQueryModel load rows in batches, so rowCount() is complete only after
    // this loop.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    QStringList fields;
    auto *sql = qobject_cast<QSqlQueryModel *>(model);
    const QSqlRecord rec = sql ? sql->record() : QSqlRecord();
    for (int c = 0; c < model->columnCount(); ++c)
        fields << (sql && c < rec.count() ? rec.fieldName(c)
                                          : model->headerData(c, Qt::Horizontal).toString());
    QList<QVariantList> rows;
    rows.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        QVariantList row;
        row.reserve(fields.size());
        // EditRole takes the stored value, not the text formatted for display.
        for (int c = 0; c < fields.size(); ++c)
            row << model->index(r, c).data(Qt::EditRole);
        rows << row;
    }
    return ReportData(fields, rows);
}

ReportData ReportData::fromRecords(const QList<QVariantMap> &records)
{
    // Fields are the union of the keys in order of first appearance, sorted within a record
    // because QVariantMap is sorted. Records {b, a} and {c} give a, b, c, and the first row holds
    // an invalid value for c.
    QStringList fields;
    QSet<QString> seen;
    for (const QVariantMap &m : records)
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (!seen.contains(it.key())) {
                seen.insert(it.key());
                fields << it.key();
            }
    QList<QVariantList> rows;
    for (const QVariantMap &m : records) {
        QVariantList row;
        for (const QString &f : fields)
            row << m.value(f);
        rows << row;
    }
    return ReportData(fields, rows);
}

int ReportData::fieldIndex(const QString &name) const
{
    auto it = m_index.constFind(name);
    if (it != m_index.cend())
        return *it;
    return m_lowerIndex.value(name.toLower(), -1);
}

QVariant ReportData::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant ReportData::value(int row, int column) const
{
    // Also catches the -1 that fieldIndex() returns for an unknown name.
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QVariantList &r = m_rows.at(row);
    // A row may be shorter than the field list; its missing cells read as invalid.
    return column < r.size() ? r.at(column) : QVariant();
}

QVariant ReportRecord::value(const QString &field) const
{
    return isValid() ? m_data->value(m_row, field) : QVariant();
}
