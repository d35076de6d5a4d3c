#include "catalogue/numbering/ShelfNumber.h"

#include "catalogue/numbering/TitleGrouping.h"
#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlError>

#include <algorithm>

namespace catalogue {

QString getSsh(const QSqlDatabase &db, const QString &classCode, const QString &kindCondition)
{
    // The dialog's single look-up never fails: anything that does gives "1".
    try {
        const KindColumns kind = kindColumns(db, kindCondition);
        if (!kind.ok())
            return QStringLiteral("1");
        const Dialect d = Dialect::of(db);
        const QVariant titles = Db::scalar(
            db,
            QStringLiteral(
                R"(SELECT count(*) FROM (SELECT 1 AS one FROM "书籍资料" WHERE %1 GROUP BY %2) titles)")
                .arg(d.equalsIgnoreCase(QStringLiteral(R"("中图分类")")), kind.groupBy),
            { classCode });
        return QString::number(titles.toLongLong() + 1);
    } catch (const DbError &) {
        return QStringLiteral("1");
    }
}

QString getSsh(const QSqlDatabase &db, const QString &classCode)
{
    try {
        return getSsh(db, classCode, readKindCondition(db));
    } catch (const DbError &) {
        return QStringLiteral("1");
    }
}

namespace {

// The advisory lock of shelf numbering on PostgreSQL ("TSGSHELF").
constexpr qint64 kShelfLock = 0x5453475348454C46;

// A step of a statement that fails is that statement's failure, never the
// end of its rows.
void throwIfStepFailed(const QSqlDatabase &db, const QSqlQuery &q)
{
    if (q.lastError().isValid())
        throw Db::failure(db, q.lastError());
}

// Moves to the row that the statement must give.
void fetchRow(const QSqlDatabase &db, QSqlQuery &q)
{
    if (!q.next()) {
        throwIfStepFailed(db, q);
        throw DbError(QStringLiteral("数据库没有返回结果。"));
    }
}

// A bound value and the stored one give the same part: a null string is
// stored as NULL.
QString keyPart(const QVariant &v)
{
    return Db::isNullValue(v) ? QStringLiteral("\x01N") : QStringLiteral("\x01V") + v.toString();
}

} // namespace

ShelfCounter::ShelfCounter(const QSqlDatabase &db, const KindColumns &kind)
    : m_db(db), m_kind(kind), m_sqlite(Dialect::of(db).isSqlite())
{ }

void ShelfCounter::beginBatch(const QStringList &classCodes)
{
    if (m_sqlite) {
        // Changes only when another connection has committed.
        qint64 version = -1;
        try {
            QSqlQuery read = Db::exec(m_db, QStringLiteral("PRAGMA data_version"));
            fetchRow(m_db, read);
            version = read.value(0).toLongLong();
        } catch (const DbError &) {
            // Whether others wrote is not known: nothing read before stands.
            forgetClasses();
            m_dataVersion = -1;
            throw;
        }
        if (version != m_dataVersion)
            forgetClasses();
        m_dataVersion = version;
    } else {
        Db::exec(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), { kShelfLock });
        forgetClasses(); // desks write without the lock, so nothing says what is still current
    }
    if (m_kind.ok())
        load(classCodes);
}

// The titles of the classes not yet known, a few hundred classes a
// statement: each is one pass over the books, not one per class.
void ShelfCounter::load(const QStringList &classCodes)
{
    // Each class once, bound as the rows name it (as getSsh binds it).
    QStringList codes;
    QStringList folds;
    QSet<QString> seen;
    for (const QString &code : classCodes) {
        const QString folded = fold(code);
        if (!m_titles.contains(folded) && !seen.contains(folded)) {
            seen.insert(folded);
            folds.append(folded);
            codes.append(code);
        }
    }
    constexpr qsizetype kPerStatement = 500;
    for (qsizetype at = 0; at < codes.size(); at += kPerStatement) {
        const QStringList part = codes.mid(at, kPerStatement);
        const QVariantList binds(part.cbegin(), part.cend());
        QStringList marks(part.size(), QStringLiteral("lower(?)"));
        const QString lowered = marks.join(QStringLiteral(", "));
        // The engine's own lower() of each code, which the rows come back under.
        QHash<QString, QStringList> byLowered;
        QHash<QString, QSet<QString>> read;
        QSqlQuery own = Db::exec(m_db, QStringLiteral("SELECT ") + lowered, binds);
        fetchRow(m_db, own);
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QString &folded = folds[at + i];
            byLowered[own.value(int(i)).toString()].append(folded);
            read.insert(folded, {});
        }
        QSqlQuery titles = Db::exec(
            m_db,
            QStringLiteral(R"(SELECT lower("中图分类"), %1 FROM "书籍资料" WHERE lower("中图分类") IN (%2) )"
                           R"(GROUP BY lower("中图分类"), %1)")
                .arg(m_kind.groupBy, lowered),
            binds);
        while (titles.next()) {
            const QString title = key(titles, 1);
            for (const QString &code : byLowered.value(titles.value(0).toString()))
                read[code].insert(title);
        }
        throwIfStepFailed(m_db, titles);
        // Known only once every title has read: a class whose read failed is
        // read again when next asked for, never counted as empty.
        m_titles.insert(read);
    }
}

void ShelfCounter::forgetClasses()
{
    // Rows without a class are stored with a null one, which no class
    // matches when read again: their count is this counter's own.
    const auto unclassed = m_titles.constFind(QString());
    QSet<QString> kept = unclassed == m_titles.cend() ? QSet<QString>() : *unclassed;
    m_titles.clear();
    if (!kept.isEmpty())
        m_titles.insert(QString(), kept);
}

QString ShelfCounter::next(const QString &classCode)
{
    if (!m_kind.ok())
        return QStringLiteral("1");
    return QString::number(titles(classCode).size() + 1);
}

bool ShelfCounter::stored(const QString &classCode, const QString &titleKey)
{
    if (!m_kind.ok())
        return false;
    QSet<QString> &set = titles(classCode);
    const qsizetype before = set.size();
    set.insert(titleKey);
    return set.size() != before;
}

void ShelfCounter::forget(const QString &classCode, const QString &titleKey)
{
    if (m_kind.ok())
        titles(classCode).remove(titleKey);
}

QString ShelfCounter::key(const QSqlQuery &row, int from) const
{
    QString k;
    for (int c = 0; c < m_kind.columns.size(); ++c)
        k += keyPart(row.value(from + c));
    return k;
}

QString ShelfCounter::key(const QList<int> &kindAssignments, const QVariantList &values, qsizetype at) const
{
    QString k;
    for (const int a : kindAssignments)
        k += keyPart(a < 0 ? QVariant() : values.at(at + a));
    return k;
}

// Case folded as the engine's lower() folds it.
QString ShelfCounter::fold(const QString &code) const
{
    if (!m_sqlite)
        return code.toLower();
    const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (std::none_of(code.cbegin(), code.cend(), upper))
        return code; // shared, nothing to copy
    QString folded = code;
    for (QChar &c : folded) {
        if (upper(c))
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

// A class the batch did not name (or a counter used without batches) is
// read on its own the same way.
QSet<QString> &ShelfCounter::titles(const QString &classCode)
{
    const QString folded = fold(classCode);
    auto it = m_titles.find(folded);
    if (it == m_titles.end()) {
        load({ classCode });
        it = m_titles.find(folded);
    }
    return *it;
}

} // namespace catalogue
