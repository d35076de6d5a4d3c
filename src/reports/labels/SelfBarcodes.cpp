/*
 * Builds numbered barcode texts and stores them in the barcode table. The code builders touch no
 * database, so a caller makes the list with codes first and hands it to append.
 */
#include "reports/labels/SelfBarcodes.h"

#include "core/Db.h"
#include "core/Gbk.h"

#include <QSqlError>
#include <QSqlQuery>

namespace reports::SelfBarcodes {

QString code(qlonglong number, const QString &prefix, const QString &suffix, int width)
{
    const QString digits = QString::number(number);
    // For prefix "图", number 42, no suffix and width 8, used is 2 + 2 = 4, so four zeros give
    // "图000042".
    const int used = Gbk::byteLength(prefix) + Gbk::byteLength(digits) + Gbk::byteLength(suffix);
    // Zeros are single bytes, so the padding is the bytes still missing.
    const int zeros = std::max(0, width - used);
    return prefix + QString(zeros, QLatin1Char('0')) + digits + suffix;
}

QStringList codes(qlonglong start, int count, const QString &prefix, const QString &suffix, int width)
{
    QStringList out;
    if (count <= 0)
        return out;
    out.reserve(count);
    // The sum is formed in 64 bits, so a start near the int limit can still count upwards.
    for (int i = 0; i < count; ++i)
        out.append(code(start + i, prefix, suffix, width));
    return out;
}

QString selectSql()
{
    return QStringLiteral(R"(SELECT "条形码", "上方标题", "下方描述" FROM "barcode" ORDER BY "条形码")");
}

void append(const QSqlDatabase &db, const QStringList &codes, const QString &above, const QString &below)
{
    if (codes.isEmpty())
        return;
    // A throw below leaves before commit, which is what keeps a partial batch out of the table.
    Db::Transaction tx(db);
    QSqlQuery q(db);
    // One prepared statement for the whole batch.
    if (!q.prepare(
            QStringLiteral(R"(INSERT INTO "barcode" ("条形码", "上方标题", "下方描述") VALUES (?, ?, ?))")))
        throw Db::failure(db, q.lastError());
    for (const QString &c : codes) {
        q.bindValue(0, c);
        q.bindValue(1, above);
        q.bindValue(2, below);
        if (!q.exec())
            throw Db::failure(db, q.lastError());
    }
    tx.commit();
}

void clear(const QSqlDatabase &db)
{
    Db::exec(db, QStringLiteral(R"(DELETE FROM "barcode")"));
}

} // namespace reports::SelfBarcodes
