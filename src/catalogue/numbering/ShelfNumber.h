#pragma once

#include "catalogue/numbering/TitleGrouping.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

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

// 种次号 of many rows that one workstation writes in batches (an import):
// the titles of a class are read once per batch and then followed as the
// rows are stored, so each row gets what getSsh would give it at that moment.
// Unlike getSsh it never guesses: a read that fails throws DbError from
// beginBatch, next or stored, and the class stays unread. Only a grouping
// that was refused (a name the table lacks) gives "1", as getSsh does.
class ShelfCounter
{
public:
    ShelfCounter(const QSqlDatabase &db, const KindColumns &kind);

    // First thing in each batch's transaction. Takes the shelf-number lock,
    // which another workstation's batch holds until it commits (SQLite's
    // IMMEDIATE transaction is that lock; PostgreSQL takes an advisory
    // lock), then forgets the titles that others may have changed since the
    // last batch and reads those of the batch's classes.
    void beginBatch(const QStringList &classCodes = {});

    QString next(const QString &classCode);
    // Counts a stored row's title; true when the title is new to the class.
    bool stored(const QString &classCode, const QString &titleKey);
    void forget(const QString &classCode, const QString &titleKey);

    // The key of a row the database returned, the grouping's columns from `from` on.
    QString key(const QSqlQuery &row, int from = 0) const;
    // The key of a row from its bound values, those of one row from `at` on.
    QString key(const QList<int> &kindAssignments, const QVariantList &values, qsizetype at) const;

private:
    void forgetClasses();
    void load(const QStringList &classCodes);
    QString fold(const QString &code) const;
    QSet<QString> &titles(const QString &classCode);

    QSqlDatabase m_db;
    KindColumns m_kind;
    bool m_sqlite = true;
    qint64 m_dataVersion = -1;
    QHash<QString, QSet<QString>> m_titles;
};

} // namespace catalogue
