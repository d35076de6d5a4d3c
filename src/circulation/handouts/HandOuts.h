#pragma once

#include "circulation/loans/ItemRowLocks.h"
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace circulation {

// One pending line of the hand-out window.
struct HandOutLine
{
    ItemRow book; // as it was when the line was added
    int quantity = 0;
};

struct HandOutCommit
{
    QString readerNo;
    QString readerName;
    QString readerType;
    QString operatorName;
    QDate today;
    QList<HandOutLine> lines;
};

class HandOuts
{
public:
    // The refusal for a typed quantity, empty when it is a positive whole
    // number (then *quantity holds it): "请输入发放数量！" for nothing,
    // "发放数量输入错误！" for anything else.
    static QString quantityError(const QString &text, int *quantity = nullptr);
    static QString shortStockText() { return QStringLiteral("此书馆内剩余数量小于发放数量！"); }

    // Whether the stock of a book covers the lines already pending for it
    // and one more of `quantity`.
    static bool covers(const ItemRow &book, const QList<HandOutLine> &pending, int quantity);

    // 价值金额: the quantity times the price shown; empty without a price.
    static QString value(const HandOutLine &line);

    // Records every line in one transaction: a hand-out row copied from the
    // book as it is now and from the commit, and the book's 馆内剩余 lowered
    // by the quantity, only while it covers all the lines of that book
    // (judged in the update, the books locked in ID order first). A book
    // that is gone or short throws DeskRefusal and nothing is written;
    // other failures throw DbError. A deadlock is retried once.
    static void commit(const QSqlDatabase &db, const HandOutCommit &commit);

    // The columns the list edits in place: what was written of the reader and
    // the day. Quantity and amount stay as handed out: the stock moved by them.
    static QStringList editableColumns();
    // Writes edited columns of one hand-out row; a day that is not a date is
    // refused with "发放日期输入错误！" and nothing is written.
    static void update(const QSqlDatabase &db, qint64 id, const QVariantMap &changes);

    // Deletes a hand-out row by its ID; the stock stays as it is.
    static bool remove(const QSqlDatabase &db, qint64 id);

private:
    static void commitOnce(const QSqlDatabase &db, const HandOutCommit &commit);
};

} // namespace circulation
