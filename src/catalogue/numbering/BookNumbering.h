#pragma once

#include "core/Db.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Item numbers for books, periodicals and readers: prefix + value + suffix,
// the value padded with "0" until the whole number is as wide as the width
// setting, counted in GBK bytes. The next value lives in the first row of
// "系统信息".
namespace catalogue {

enum class NumberKind { Book, Periodical, Reader };

// The columns of one kind: its four settings and the item column that holds
// the stored numbers.
struct NumberColumns
{
    QString width;
    QString prefix;
    QString suffix;
    QString value;
    QString itemTable;
    QString itemColumn;
};
NumberColumns numberColumns(NumberKind kind);

// A number that is already stored for another item of the same kind.
class DuplicateNumberError : public DbError
{
public:
    DuplicateNumberError(NumberKind kind, const QString &number);
    NumberKind kind() const { return m_kind; }
    QString number() const { return m_number; }

private:
    NumberKind m_kind;
    QString m_number;
};

// The message the add dialogs show for a duplicate ("读者编号已经存在！请重新输入！").
QString duplicateNumberMessage(NumberKind kind);

// The width setting; 0 when it is NULL. Throws DbError.
int getNumLength(const QSqlDatabase &db, NumberKind kind = NumberKind::Book);
// The next number as the add dialogs show it; the stored value is not changed.
// A NULL or non-integer value throws DbError.
QString getNum(const QSqlDatabase &db, NumberKind kind = NumberKind::Book);
// Advances the stored value by one. Run it inside the transaction that
// stores the item, after the item's insert, so both stand or fall together.
void incNum(const QSqlDatabase &db, NumberKind kind = NumberKind::Book);

// takeNumber for an import that numbers many rows in one transaction: the
// same steps, with the statements prepared once.
class NumberTaker
{
public:
    NumberTaker(const QSqlDatabase &db, NumberKind kind);
    ~NumberTaker();
    NumberTaker(const NumberTaker &) = delete;
    NumberTaker &operator=(const NumberTaker &) = delete;
    // Inside the caller's open transaction; throws DbError.
    QString take();
    // The next `count` numbers, the same as `count` calls of take(), with a
    // few statements in all.
    QStringList take(int count);

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

class BookNumbering
{
public:
    using InsertFn = std::function<void(const QString &number)>;

    // The rule alone.
    static QString formatNumber(int width, const QString &prefix, const QString &suffix, qint64 value);

    // True when an item of this kind has the number (Latin letters compared
    // without regard to case, as the number look-ups do).
    static bool numberExists(const QSqlDatabase &db, NumberKind kind, const QString &number);

    // Inside the caller's open transaction, as its first statement: advances
    // the stored value and returns the number it stood for, passing over
    // numbers that items already carry. The advance locks the settings row
    // until the caller commits, so another workstation waits and then gets
    // the following number. For imports that store many rows in one
    // transaction.
    static QString takeNumber(const QSqlDatabase &db, NumberKind kind);

    // Stores one item under the next free number in one transaction: the
    // number is taken, insert(number) runs, and the advance commits with the
    // item or not at all. Returns the number stored. Throws DbError (also
    // whatever insert throws), leaving the value where it was.
    static QString storeWithNumber(const QSqlDatabase &db, NumberKind kind, const InsertFn &insert);

    // Stores one item under a number the operator typed (or kept from getNum)
    // and advances the stored value, in one transaction, as the add dialogs
    // do. A number already stored throws DuplicateNumberError before insert
    // runs; nothing is written then.
    static void storeWithTypedNumber(const QSqlDatabase &db, NumberKind kind, const QString &number,
                                     const InsertFn &insert);
};

} // namespace catalogue
