#pragma once

#include <QList>
#include <QString>

// One description of each kind of item the library holds (books,
// periodicals, audio-visual items): its catalogue table, its loan history
// and the columns every subsystem names. The catalogue's lists, the desks
// and loans, the queries and the rankings take their names from here; a new
// kind is a row here and its windows. An empty column name means the
// kind's table has no such column.
namespace ItemKinds {

struct Kind
{
    // Tables and the loan rows' item column.
    QString items; // 书籍资料
    QString loans; // 书籍借阅清单
    QString returns; // 书籍归还清单
    QString itemKey; // 书籍索引
    QString writeOffs; // 书籍注销: where written-off rows go

    // Columns of the item table.
    QString number; // 书籍编号
    QString title; // 书籍名称
    QString copyNo; // 当前本数
    QString price; // 书籍价格
    QString isbn; // 标准ISBN
    QString author; // 作者信息
    QString secrecy; // 密级

    // The stock: the copies held and those in the library (title mode).
    QString total; // 藏书总量
    QString remaining; // 馆内剩余

    // The return rows hold the rent and the fine, or the days alone.
    bool charged = true;
};

const Kind &books();
const Kind &periodicals();
const Kind &audioVisual();
// Every kind, books first.
const QList<const Kind *> &all();
// The kind whose item table this is; nullptr for any other table.
const Kind *ofItems(const QString &table);

} // namespace ItemKinds
