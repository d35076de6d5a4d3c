/*
 * Reads and renumbers the table that maps MARC fields to database columns, and starts imports of
 * previewed records. The profile picked by kind in the constructor supplies the table and column
 * names used throughout. check and import go through the same checkedPlan, so they refuse for the
 * same reasons; import then hands the plan to MarcImportRun, which does the storing.
 */
#include "sources/marc/MarcImport.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "sources/marc/MarcImportPlan.h"
#include "sources/marc/MarcImportRun.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sources {

MarcImporter::MarcImporter(const QSqlDatabase &db, MarcImportKind kind)
    : m_db(db), m_profile(MarcImportProfile::of(kind))
{ }

// ---- mapping rows --------------------------------------------------------------

QList<MarcMapping> MarcImporter::readMapping() const
{
    // The values below are read by position, so a change to this column list must be matched in
    // the value() calls.
    const QString sql
        = QStringLiteral(R"(
        SELECT "序号", %1, "列宽", "marc字段", "标识", "导入数据库字段" FROM %2 ORDER BY "序号")")
              .arg(Dialect::quote(m_profile.captionColumn), Dialect::quote(m_profile.mappingTable));
    QSqlQuery query = Db::exec(m_db, sql);
    QList<MarcMapping> rows;
    while (query.next()) {
        MarcMapping m;
        m.order = query.value(0).toInt();
        m.caption = query.value(1).toString();
        m.width = query.value(2).toInt();
        m.tag = query.value(3).toString().trimmed();
        m.code = query.value(4).toString().trimmed();
        m.target = query.value(5).toString().trimmed();
        rows.append(m);
    }
    return rows;
}

namespace {

// Writes every row of the table again in 序号 order, 导入标识 counting from 0:
// for rows whose 序号 does not tell them apart.
void rewriteInOrder(const QSqlDatabase &db, const QString &table)
{
    // Loads every row into memory before the DELETE. From then until the last INSERT the rows
    // exist only in copies, so this must run inside the caller's transaction, as renumberMapping
    // does. The column list comes from the query's own record, so all columns are carried over.
    // The table name must arrive quoted.
    QSqlQuery all = Db::exec(db, QStringLiteral(R"(SELECT * FROM %1 ORDER BY "序号")").arg(table));
    const QSqlRecord shape = all.record();
    QList<QVariantList> copies;
    while (all.next()) {
        QVariantList values;
        for (int c = 0; c < shape.count(); ++c)
            values.append(all.value(c));
        copies.append(values);
    }
    QStringList names;
    QStringList marks;
    // -1 when the table has no such column; the rows are then written back with their values
    // unchanged.
    const int indexColumn = shape.indexOf(QStringLiteral("导入标识"));
    for (int c = 0; c < shape.count(); ++c) {
        names.append(Dialect::quote(shape.fieldName(c)));
        marks.append(QStringLiteral("?"));
    }
    const QString insert
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Db::exec(db, QStringLiteral("DELETE FROM %1").arg(table));
    for (int i = 0; i < copies.size(); ++i) {
        if (indexColumn >= 0)
            copies[i][indexColumn] = i;
        Db::exec(db, insert, copies[i]);
    }
}

} // namespace

// Makes 导入标识 count from 0 in 序号 order. When 序号 identifies each row, only the rows with a wrong
// number are updated: 序号 10, 20, 30 holding 0, 2, 2 needs one UPDATE, setting the second to 1.
// Otherwise the table is rewritten.
void MarcImporter::renumberMapping() const
{
    const QString table = Dialect::quote(m_profile.mappingTable);
    Db::Transaction t(m_db);
    QSqlQuery rows
        = Db::exec(m_db, QStringLiteral(R"(SELECT "序号", "导入标识" FROM %1 ORDER BY "序号")").arg(table));
    QList<QPair<QVariant, QVariant>> current;
    QSet<int> orders;
    bool keyed = true;
    while (rows.next()) {
        current.append({ rows.value(0), rows.value(1) });
        // An UPDATE by 序号 would hit all rows that share a value and none where it is NULL, so
        // either case rules it out. The lookup must come before the insert below, or every row
        // would find itself. Values are compared as int, so two that convert to the same number
        // count as equal.
        keyed = keyed && !rows.value(0).isNull() && !orders.contains(rows.value(0).toInt());
        orders.insert(rows.value(0).toInt());
    }
    if (keyed) {
        const QString update = QStringLiteral(R"(UPDATE %1 SET "导入标识" = ? WHERE "序号" = ?)").arg(table);
        for (int i = 0; i < current.size(); ++i) {
            // NULL is tested separately because its toInt() is 0, which would pass as correct in
            // the first row.
            if (current[i].second.isNull() || current[i].second.toInt() != i)
                Db::exec(m_db, update, { i, current[i].first });
        }
    } else {
        rewriteInOrder(m_db, table);
    }
    t.commit();
}

// ---- import ------------------------------------------------------------------

namespace {

// The plan, once the preview has rows, its columns fit the table and the
// number generator reads; nothing with *refusal set otherwise.
std::optional<MarcImportPlan> checkedPlan(const QSqlDatabase &db, const MarcImportProfile &profile,
                                          const MarcPreview &preview, MarcTarget target,
                                          const MarcImportOptions &options, QString *refusal)
{
    if (preview.rows.isEmpty()) {
        *refusal = QStringLiteral("请先预览Marc数据！");
        return std::nullopt;
    }
    std::optional<MarcImportPlan> plan
        = MarcImportPlan::make(db, profile, target, preview.columns, options, refusal);
    // Only numbers that are generated, not entered by hand, need the generator. The value getNum
    // returns is dropped; the call is there to turn a DbError into a refusal before any record is
    // imported.
    if (plan && plan->numbered && !plan->manual) {
        try {
            catalogue::getNum(db, profile.numberKind);
        } catch (const DbError &e) {
            *refusal = e.message();
            return std::nullopt;
        }
    }
    return plan;
}

} // namespace

// Makes the plan only to learn the refusal, then discards it; an empty text means import would get
// past the same tests at this moment.
QString MarcImporter::check(const MarcPreview &preview, MarcTarget target,
                            const MarcImportOptions &options) const
{
    QString refusal;
    checkedPlan(m_db, m_profile, preview, target, options, &refusal);
    return refusal;
}

// Makes its own plan instead of relying on an earlier check, so calling check first is optional.
MarcImportResult MarcImporter::import(const MarcPreview &preview, MarcTarget target,
                                      const MarcImportOptions &options, const Progress &progress)
{
    QString refusal;
    const std::optional<MarcImportPlan> plan
        = checkedPlan(m_db, m_profile, preview, target, options, &refusal);
    if (!plan) {
        // A refused import still reports how many records of the preview were unreadable, with the
        // reason in stopError.
        MarcImportResult result;
        result.unreadable = int(preview.unreadable.size());
        result.stopError = refusal;
        return result;
    }
    return MarcImportRun(m_db, m_profile, *plan, preview, options, batchSize, progress).run();
}

} // namespace sources
