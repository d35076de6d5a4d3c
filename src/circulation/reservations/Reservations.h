#pragma once

#include "circulation/loans/Renewals.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace circulation {

// The reservations and return requests that the web catalogue writes, and
// the overdue loans. A reservation that goes releases its book: the book
// becomes "在馆" again, but only while it is "已被预定" and no reservation
// left still holds it (a lent book stays lent).
class Reservations
{
public:
    // Releases the books of the reservations that ended before today and
    // deletes those reservations, in one transaction; one ending today stays.
    static void purge(const QSqlDatabase &db, const QDate &today);
    // Deletes one reservation by its 序号 and releases its book. False when
    // it was gone already.
    static bool remove(const QSqlDatabase &db, qint64 serial);
    // Deletes every reservation and releases their books.
    static void removeAll(const QSqlDatabase &db);
    // Return requests touch no book.
    static bool removeRequest(const QSqlDatabase &db, qint64 serial);
    static void removeAllRequests(const QSqlDatabase &db);

    static QString reservationsQuery();
    static QString requestsQuery();
    // The loans due before today, with their item and reader, by reader.
    static QString overdueQuery(LoanKind kind);
    static QVariantList overdueBinds(const QSqlDatabase &db, const QDate &today);
};

} // namespace circulation
