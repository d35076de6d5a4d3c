#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace circulation {

// A list statement with its bound values, as the grids open it.
struct ListQuery
{
    QString sql;
    QVariantList binds;
};

// The statements of the reader list, the reader picker and the loans views.
// Values are always bound; column names come from fixed lists only.
namespace ReaderQueries {

enum class QuickField { Number, Pinyin, Name, IdNumber };

// All readers by number.
ListQuery all();
ListQuery byType(const QString &typeName);
// The reader list's quick search: the text as typed, contained (fuzzy) or
// equal, Latin letters without regard to case. Wildcards in the text are
// taken literally.
ListQuery quickSearch(QuickField field, const QString &text, bool fuzzy);
// Readers with an expiry ("否") before today, by number.
ListQuery expired(const QSqlDatabase &db, const QDate &today);
ListQuery marked(const QSqlDatabase &db);
// All readers matching a WHERE text that a condition builder produced
// from checked fields, with its values.
ListQuery matching(const QString &where, const QVariantList &binds);

// The reader picker's fixed search columns and operators.
QStringList pickerColumns();
QStringList pickerOperators();
// Nothing when the column or operator is not one of the fixed ones or the
// trimmed value is empty.
std::optional<ListQuery> pickerSearch(const QString &column, const QString &op, const QString &value);

// The current loans and the returns of one reader.
ListQuery currentBookLoans(const QString &readerNo);
ListQuery currentPeriodicalLoans(const QString &readerNo);
ListQuery bookReturns(const QString &readerNo);
ListQuery periodicalReturns(const QString &readerNo);

} // namespace ReaderQueries

} // namespace circulation
