#pragma once

#include "circulation/readers/Readers.h"

#include <QSqlDatabase>
#include <QString>

namespace circulation {

// A reader's card status (读者状态): "正常", "挂失", "注销"; and the refund
// that takes the card back and deletes the reader.
class CardStatus
{
public:
    static QString normal() { return QStringLiteral("正常"); }
    static QString lost() { return QStringLiteral("挂失"); }
    static QString cancelled() { return QStringLiteral("注销"); }

    // Sets the status of the reader with that number; false when none has
    // it. Throws DbError.
    static bool set(const QSqlDatabase &db, const QString &readerNo, const QString &state);

    // Deletes the reader unless loans of any kind are still open (they would
    // point to no reader and could never be returned); judged after the
    // reader's row is locked, as Readers::remove does. Throws DbError.
    static DeleteRefusal refund(const QSqlDatabase &db, const QString &readerNo);
    static QString refundRefusalText(DeleteRefusal refusal);
};

} // namespace circulation
