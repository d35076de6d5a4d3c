#pragma once

#include <QSqlDatabase>
#include <QString>

namespace catalogue {

// The next shelf-sequence number "种次号" of a class: the number of titles
// (groups by the title grouping) already filed under the class code, plus
// one. Never fails: a grouping that names a missing column, or any database
// error, gives "1" without running the grouping.
QString getSsh(const QSqlDatabase &db, const QString &classCode, const QString &kindCondition);
// The same with the grouping of the "参数设置" row.
QString getSsh(const QSqlDatabase &db, const QString &classCode);

// The call number "索书号" the callers build from class code and sequence.
inline QString callNumber(const QString &classCode, const QString &ssh)
{
    return classCode + QLatin1Char('/') + ssh;
}

} // namespace catalogue
