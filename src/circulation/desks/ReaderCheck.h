#pragma once

#include "circulation/readers/Readers.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace circulation {

// The windows that run the desk reader check.
enum class Desk {
    BookLending,
    PeriodicalLending,
    Renewal,
    Return, // book and periodical return desks
    AudioVisualLending,
    AudioVisualReturn,
    HandOut,
};

// How a desk's check differs from the lending desk's.
struct DeskCheckVariation
{
    // The hand-out window says nothing for an empty number or an unknown
    // reader; it only moves the focus on.
    bool reportsMissing = true;
    // The return desks serve an expired card.
    bool checksExpiry = true;
};
DeskCheckVariation deskCheckVariation(Desk desk);

// The outcome of a desk's reader check: the reader when the check passed,
// else the refusal to show (warning, focus on the reader-number field).
struct DeskReaderCheck
{
    enum class Refusal { None, Empty, NotFound, Lost, Cancelled, Expired };

    std::optional<Reader> reader;
    Refusal why = Refusal::None;
    QString refusal;
    // False when the desk shows nothing for this refusal (hand-out window).
    bool showRefusal = true;
    bool passed() const { return reader.has_value() && why == Refusal::None; }
    // Empty and unknown numbers select the whole field.
    bool selectsAll() const { return why == Refusal::Empty || why == Refusal::NotFound; }
};

// The check every desk runs on a typed reader number, in this order: empty
// ("请输入读者编号！"), unknown ("没有找到该读者编号！"), reported lost
// ("该读者已经挂失！"), cancelled ("该读者已经注销！"), and where the desk
// checks expiry, 无限制 "否" with an expiry before today ("该读者已经过期！").
// The number is trimmed; Latin letters match without regard to case, and a
// passed check hands back the stored row, whose number the desk then uses.
// Throws DbError.
DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today, Desk desk);
DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today,
                                bool checkExpiry = true);

} // namespace circulation
