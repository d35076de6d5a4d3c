#pragma once

#include "circulation/readers/Reader.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace circulation {

// Why a reader cannot be deleted (or renumbered): open loans of some kind,
// or the reader is no longer there.
enum class DeleteRefusal { None, OpenBookLoans, OpenPeriodicalLoans, OpenAudioVisualLoans, Gone };

// The result of a batch delete of the marked readers.
struct BatchDeleteResult
{
    int deleted = 0;
    int keptWithLoans = 0;
};

class Readers
{
public:
    // Every column of the table in list order; the photo blob last.
    static QStringList columns();
    // The columns a list shows (all but the photo blob).
    static QStringList listColumns();

    // A new row as the add commands preset it: issued today, "正常",
    // deposit 0, no expiry ("是").
    static Reader preset(const QDate &today);

    // The card expiry for a card issued on `from`: a year counts 365 days.
    static QDate expiryAfter(const QDate &from, int validYears);

    // By number, Latin letters without regard to case. Throws DbError.
    static std::optional<Reader> find(const QSqlDatabase &db, const QString &number);
    // The number of the first reader (by number) with that ID-card number;
    // empty when none has it or the trimmed ID is empty.
    static QString numberForIdCard(const QSqlDatabase &db, const QString &idNumber);
    static bool exists(const QSqlDatabase &db, const QString &number);

    // Stores a new reader and advances the reader number's value, in one
    // transaction. A number another reader has throws
    // catalogue::DuplicateNumberError (nothing written); other failures
    // throw DbError.
    static void add(const QSqlDatabase &db, const Reader &reader);
    // Rewrites the reader stored under `originalNumber` with what the reader
    // dialog edits (借阅次数 and 选中 stay). A new number another reader has
    // throws catalogue::DuplicateNumberError; a new number for a reader with
    // open loans is refused (the loans point to the old one).
    static void update(const QSqlDatabase &db, const QString &originalNumber, const Reader &reader);

    // Open loans of books, periodicals and audio-visual items refuse a
    // delete, in that order.
    static DeleteRefusal deleteRefusal(const QSqlDatabase &db, const QString &number);
    static QString refusalText(DeleteRefusal refusal);
    // Locks the reader's row for the rest of the transaction (PostgreSQL;
    // SQLite's write transaction already excludes the other desks): every
    // commit that lends to the reader, renews or removes them takes it first.
    // False when no reader has exactly this number.
    static bool lock(const QSqlDatabase &db, const QString &number);
    // Deletes the reader unless open loans refuse it: the reader's row is
    // locked first and the loans counted after the lock, so a loan that a
    // desk commits at the same moment either keeps the reader or is refused.
    // Gone when no reader has exactly this number. Throws DbError.
    static DeleteRefusal remove(const QSqlDatabase &db, const QString &number);
    // Deletes the marked readers in one transaction, each judged as remove
    // judges one; marked readers with open loans stay (and stay marked).
    static BatchDeleteResult removeMarked(const QSqlDatabase &db);

    static void markAll(const QSqlDatabase &db);
    static void unmarkAll(const QSqlDatabase &db);
    static void setMarked(const QSqlDatabase &db, const QString &number, bool marked);

    // Sets 拼音 from the trimmed name of every reader whose name is not
    // empty, in one transaction; progress(row, total) after each row.
    // Returns the number of readers updated.
    static int fillPinyin(const QSqlDatabase &db, const std::function<void(int, int)> &progress = {});

    // The stored photo (JPEG), empty when none.
    static QByteArray photo(const QSqlDatabase &db, const QString &number);
};

} // namespace circulation
