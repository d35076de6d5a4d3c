/*
 * Makes runs of zero-padded barcode texts and stores them with a heading and a description in the
 * barcode table. The texts codes() builds through code() can go to append(), which adds them to
 * the rows already there; selectSql() reads the table back in barcode order. The table is the only
 * state kept between calls, until clear() empties it.
 */
#include "reports/SelfBarcodes.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Gbk.h"

#include <QSqlError>
#include <QSqlQuery>

namespace reports::SelfBarcodes {

QString code(qlonglong number, const QString &prefix, const QString &suffix, int width)
{
    const QString digits = QString::number(number);
    // Width counts GBK bytes, so a Chinese character in the prefix uses two.
    const int used = Gbk::byteLength(prefix) + Gbk::byteLength(digits) + Gbk::byteLength(suffix);
    // Zeros are single bytes, so the padding is the bytes still missing.
    const int zeros = std::max(0, width - used);
    // Number 42 with prefix A, no suffix and width 6 gives A00042; a text already over the width
    // is kept whole.
    return prefix + QString(zeros, QLatin1Char('0')) + digits + suffix;
}

QStringList codes(qlonglong start, int count, const QString &prefix, const QString &suffix, int width)
{
    QStringList out;
    if (count <= 0)
        return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(code(start + i, prefix, suffix, width));
    return out;
}

QString selectSql()
{
    return QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
        .arg(Dialect::quote(QStringLiteral("条形码")), Dialect::quote(QStringLiteral("上方标题")),
             Dialect::quote(QStringLiteral("下方描述")), Dialect::quote(QStringLiteral("barcode")));
}

void append(const QSqlDatabase &db, const QStringList &codes, const QString &above, const QString &below)
{
    if (codes.isEmpty())
        return;
    Db::Transaction tx(db);
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                .arg(Dialect::quote(QStringLiteral("barcode")), Dialect::quote(QStringLiteral("条形码")),
                     Dialect::quote(QStringLiteral("上方标题")), Dialect::quote(QStringLiteral("下方描述")))))
        throw DbError(q.lastError().text());
    for (const QString &c : codes) {
        q.bindValue(0, c);
        q.bindValue(1, above);
        q.bindValue(2, below);
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    // Reached only when every insert succeeded, since a failed one throws first.
    tx.commit();
}

void clear(const QSqlDatabase &db)
{
    Db::exec(db, QStringLiteral("DELETE FROM %1").arg(Dialect::quote(QStringLiteral("barcode"))));
}

} // namespace reports::SelfBarcodes
