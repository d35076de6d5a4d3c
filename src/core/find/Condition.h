#pragma once

#include "core/Dialect.h"
#include "core/find/FieldCatalog.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// A condition ready to run: SQL with positional placeholders and the values
// for them. Callers put it in parentheses wherever they join it to their own.
struct CompiledCondition
{
    QString sql;
    QVariantList binds;
    bool isEmpty() const { return sql.isEmpty(); }
    QString wrapped() const { return QLatin1Char('(') + sql + QLatin1Char(')'); }
};

// Compiles a condition text in the builders' grammar: comparisons of fields
// of the catalog (text: like, =, <>; numbers and dates: = <> > >= < <=) with
// literals ('text' with '' for a quote, numbers, #yyyy-mm-dd# or
// 'yyyy-mm-dd' dates), joined by and/or, with parentheses. Anything else is
// refused with the reason in *error, so no text reaches the database as SQL.
// Bounds on a condition text: saved conditions come from the database.
inline constexpr int kMaxConditionLength = 16384;
inline constexpr int kMaxConditionDepth = 64;

bool compileCondition(const QString &text, const FieldCatalog &catalog, const Dialect &dialect,
                      CompiledCondition *out, QString *error);

// One row of a condition builder: a field of the catalog, its operator, its
// value and the relation to the next row.
struct ConditionRow
{
    int field = -1;
    QString op; // "模糊匹配", "=", "<>", ">", ">=", "<", "<="
    QVariant value; // QString (numbers as typed) or QDate
    QString shown; // the value as the row list shows it
    bool andNext = true;
    QString chunk; // the row's part of the condition text
};

// The rows of a builder and the condition text made from them.
class ConditionModel
{
public:
    void setCatalog(const FieldCatalog &catalog)
    {
        m_catalog = catalog;
        m_rows.clear();
    }
    const FieldCatalog &catalog() const { return m_catalog; }
    // "#" around dates on the embedded database, "'" on the server.
    void setDateDelimiter(const QString &d) { m_dateDelimiter = d; }
    QString dateDelimiter() const { return m_dateDelimiter; }

    static QStringList textOperators()
    {
        return { QStringLiteral("模糊匹配"), QStringLiteral("="), QStringLiteral("<>") };
    }
    static QStringList orderOperators();

    // Builds a row; the caller has checked that field, operator and value are there.
    ConditionRow makeRow(int field, const QString &op, const QVariant &value, bool andNext) const;
    void add(const ConditionRow &row) { m_rows.append(row); }
    void remove(int i)
    {
        if (i >= 0 && i < m_rows.size())
            m_rows.remove(i);
    }
    void clear() { m_rows.clear(); }
    const QVector<ConditionRow> &rows() const { return m_rows; }

    // The chunks in row order, each followed by " and " or " or " after its
    // relation, the last one ending the text; no parentheses are added.
    QString text() const;

    // The chunk of a text value: quotes doubled; inside like, the wildcard
    // characters of the value stay literal ([%], [_], [[]).
    static QString quoteText(const QString &value);
    static QString likePattern(const QString &value);
    // A number as typed, in the form the grammar reads ("+5" → "5", ".5" →
    // "0.5", "5." → "5"); empty when it is not a plain decimal number.
    static QString numberText(const QString &typed);

private:
    FieldCatalog m_catalog;
    QString m_dateDelimiter = QStringLiteral("#");
    QVector<ConditionRow> m_rows;
};

// The date delimiter of a connection's condition texts.
QString dateDelimiterOf(const Dialect &dialect);
