/*
 * Looks a typed reader number up and tests the reader's state and expiry; the first failing test
 * decides the refusal.
 */
#include "circulation/ReaderCheck.h"

namespace circulation {

DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today,
                                bool checkExpiry)
{
    DeskReaderCheck result;
    if (number.trimmed().isEmpty()) {
        result.refusal = QStringLiteral("请输入读者编号！");
        return result;
    }
    std::optional<Reader> reader = Readers::find(db, number);
    if (!reader) {
        result.refusal = QStringLiteral("没有找到该读者编号！");
        return result;
    }
    if (reader->state == u"挂失"_qs)
        result.refusal = QStringLiteral("该读者已经挂失！");
    else if (reader->state == u"注销"_qs)
        result.refusal = QStringLiteral("该读者已经注销！");
    else if (checkExpiry && reader->unlimited == u"否"_qs && reader->expiryDate.isValid()
             && reader->expiryDate < today)
        result.refusal = QStringLiteral("该读者已经过期！");
    // The reader is handed over even with a refusal for loss, cancellation or expiry, so callers
    // must ask passed() and not just look for a reader.
    result.reader = std::move(reader);
    return result;
}

} // namespace circulation
