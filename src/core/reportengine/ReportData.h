#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QAbstractItemModel;
class QSqlQuery;

// The rows a report is laid out over, with every column by name: a copy of
// the calling window's query, so the layout does not depend on the query
// staying open or on where its cursor stands.
class ReportData
{
public:
    ReportData() = default;
    ReportData(const QStringList &fields, const QList<QVariantList> &rows);

    // Every row of an active query, its current row left as it was (a
    // forward-only query gives the rows from where it stands).
    static ReportData fromQuery(QSqlQuery &query);
    // All rows of a model, fetching what it has not fetched yet; the column
    // names are the record's field names for an SQL model, else the headers.
    static ReportData fromModel(QAbstractItemModel *model);
    static ReportData fromRecords(const QList<QVariantMap> &records);

    const QStringList &fieldNames() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }
    // -1 when missing; an exact match first, then one ignoring Latin case
    // ("Image" and "image" are one column).
    int fieldIndex(const QString &name) const;
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QHash<QString, int> m_lowerIndex;
    QList<QVariantList> m_rows;
};

// One row of the data as the hooks and placeholders see it; row -1 is "no row".
class ReportRecord
{
public:
    ReportRecord() = default;
    ReportRecord(const ReportData *data, int row) : m_data(data), m_row(row) { }
    bool isValid() const { return m_data && m_row >= 0 && m_row < m_data->rowCount(); }
    int row() const { return m_row; }
    QVariant value(const QString &field) const;
    bool hasField(const QString &field) const { return m_data && m_data->fieldIndex(field) >= 0; }

private:
    const ReportData *m_data = nullptr;
    int m_row = -1;
};
