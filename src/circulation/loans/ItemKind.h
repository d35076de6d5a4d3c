#pragma once

#include "circulation/readers/ReaderTypes.h"
#include "core/ItemKinds.h"

#include <QSqlDatabase>
#include <QString>

namespace circulation {

// What the lending and return services and desks need to know of one kind of
// item beyond its tables and columns (core/ItemKinds.h): the reader's rules
// for it and the desks' words for it. Books and periodicals share every
// step; only this differs.
struct ItemKind : ItemKinds::Kind
{
    // Books can be reserved; their loans delete the reservations and a
    // reserved book may go to the reader who reserved it first.
    bool reservations = true;
    // Title and ISBN look-ups match a part of the text (books) or the whole.
    bool partialMatch = true;

    LoanRules (*rules)(const QSqlDatabase &, const QString &) = nullptr;

    // The desks' words.
    QString noun; // 书籍: "请输入书籍信息！", "书籍借阅成功！", ...
    QString numberNotFound; // 没有找到该书籍编号！
    QString notFound; // 没有找到该书籍！ (by title or ISBN)
    QString alreadyPending; // 此书已经在借阅列表中！
    QString notInLibrary; // 此书不在馆内或者不允许借出！
    QString noCopyLeft; // 此书馆内剩余不足！
    QString notLent; // 此书还没有借出！
    QString noLoansToReturn; // 该读者没有借阅图书！
    QString depositNote; // 书籍租金罚款

    static const ItemKind &books();
    static const ItemKind &periodicals();
};

} // namespace circulation
