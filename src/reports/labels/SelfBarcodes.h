#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The self-defined barcode labels of [barcode]: runs of numbered codes that
// belong to no catalogue item.
namespace reports::SelfBarcodes {

// The code column held at most 255 characters in the original database; a
// run is capped so that one mistyped count cannot fill the table.
constexpr int MaxWidth = 255;
constexpr int MaxCount = 100000;

// prefix + number + suffix, with "0" put in front of the number until the
// three together are `width` GBK bytes long (a Chinese character counts
// two); a number that is long enough already is not cut.
QString code(qlonglong number, const QString &prefix, const QString &suffix, int width);
// The codes of start, start + 1, ... (count of them; none when count <= 0).
QStringList codes(qlonglong start, int count, const QString &prefix, const QString &suffix, int width);

// "SELECT 条形码, 上方标题, 下方描述 FROM barcode ORDER BY 条形码".
QString selectSql();
// Appends one row per code in one transaction: all of them or, on a failure
// (DbError), none.
void append(const QSqlDatabase &db, const QStringList &codes, const QString &above, const QString &below);
// Deletes every row.
void clear(const QSqlDatabase &db);

} // namespace reports::SelfBarcodes
