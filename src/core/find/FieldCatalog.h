#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

enum class FieldKind { Text, Number, Date, Other };

struct FieldInfo
{
    QString table;
    QString name;
    FieldKind kind = FieldKind::Text;
};

// The fields a condition may name: the real columns of the caller's tables
// with the kind of each, which decides its operators and literals.
class FieldCatalog
{
public:
    // The columns of the comma-separated tables, from the last table to the
    // first, leaving out the password, mark and picture columns. Throws
    // DbError when a table does not exist.
    static FieldCatalog fromTables(const QSqlDatabase &db, const QString &tableNames);
    // Fixed lists of one table; names the table lacks are left out.
    static FieldCatalog fromLists(const QSqlDatabase &db, const QString &table, const QStringList &text,
                                  const QStringList &number, const QStringList &date);

    const QVector<FieldInfo> &fields() const { return m_fields; }
    const FieldInfo &at(int i) const { return m_fields.at(i); }
    int size() const { return int(m_fields.size()); }
    QStringList tables() const { return m_tables; }
    // Indexes of the fields with that name (exact), in catalog order.
    QVector<int> named(const QString &name) const;
    int find(const QString &table, const QString &name) const;
    // How a condition text names the field: bare, or "table.field" when two
    // tables have it; quoted when it is not a plain name.
    QString textName(int i) const;

    static QStringList excludedNames();

private:
    QVector<FieldInfo> m_fields;
    QStringList m_tables;
};

// Each column's kind by its declared type, in table order.
QVector<FieldInfo> columnKinds(const QSqlDatabase &db, const QString &table);
