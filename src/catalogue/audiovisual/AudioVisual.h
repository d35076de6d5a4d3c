#pragma once

#include "catalogue/items/PagedList.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The audio-visual catalogue "音像制品" (audio-visual items, electronic
// material and goods): the list's statements and the rows' writes.
namespace catalogue::AudioVisual {

QString table(); // "音像制品"

// A new row: 入库时间 today, 在馆状态 "在馆", 总数量 1, 剩余数量 1.
QVariantMap presets(const QDate &today);

// The list's statements, all by 编号; the quick searches: 编号 equal to the
// text as typed, 名称 containing it.
ListQueries list();
BoundSql byNumber(const QString &text);
BoundSql byTitle(const QString &text);

// Inserts (id 0) or updates one row; returns its ID. Throws DbError. Rows
// are deleted and marked through RowStore.
qint64 store(const QSqlDatabase &db, qint64 id, const QVariantMap &values);

// The first row with this 编号 (every column); empty when none.
QVariantMap firstWithNumber(const QSqlDatabase &db, const QString &number);
// What "复制当前信息" copies into the next new row.
QStringList copyColumns();

} // namespace catalogue::AudioVisual
