#pragma once

#include "circulation/Readers.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace circulation {

// The outcome of a desk's reader check: the reader when the check passed,
// else the refusal to show (warning, focus on the reader-number field).
struct DeskReaderCheck
{
    std::optional<Reader> reader;
    QString refusal;
    bool passed() const { return reader.has_value() && refusal.isEmpty(); }
};

// The check every desk runs on a typed reader number, in this order: empty
// ("请输入读者编号！"), unknown ("没有找到该读者编号！"), reported lost
// ("该读者已经挂失！"), cancelled ("该读者已经注销！"), and when
// `checkExpiry` (all but the return desks) a card with an expiry before
// today ("该读者已经过期！"). The number is used as typed; only its
// emptiness is judged trimmed. Throws DbError.
DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today,
                                bool checkExpiry = true);

} // namespace circulation
