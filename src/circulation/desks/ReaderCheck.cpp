/*
 * Decides whether a typed reader number may be served at a desk. Both public overloads reduce
 * their last argument to a DeskCheckVariation and share one check, which stops at the first reason
 * to refuse. It shows nothing itself; the result carries the reason, the text and whether to show
 * it.
 */
#include "circulation/desks/ReaderCheck.h"

namespace circulation {

DeskCheckVariation deskCheckVariation(Desk desk)
{
    // Starts from the lending desk's rules, and each case switches off only what differs. Without
    // a default case, a compiler can warn when a new desk is missing here.
    DeskCheckVariation v;
    switch (desk) {
    case Desk::Return:
    case Desk::AudioVisualReturn:
        v.checksExpiry = false;
        break;
    case Desk::HandOut:
        v.reportsMissing = false;
        break;
    case Desk::BookLending:
    case Desk::PeriodicalLending:
    case Desk::Renewal:
    case Desk::AudioVisualLending:
        break;
    }
    return v;
}

namespace {

DeskReaderCheck check(const QSqlDatabase &db, const QString &typed, const QDate &today,
                      const DeskCheckVariation &v)
{
    using R = DeskReaderCheck::Refusal;
    DeskReaderCheck result;
    // Returns a copy of result as it stands, so showRefusal has to be set before the call.
    auto refuse = [&](R why, const QString &text) {
        result.why = why;
        result.refusal = text;
        return result;
    };
    const QString number = typed.trimmed();
    // Input of blanks alone ends here, before the database is asked.
    if (number.isEmpty()) {
        result.showRefusal = v.reportsMissing;
        return refuse(R::Empty, QStringLiteral("请输入读者编号！"));
    }
    std::optional<Reader> reader = Readers::find(db, number);
    if (!reader) {
        result.showRefusal = v.reportsMissing;
        return refuse(R::NotFound, QStringLiteral("没有找到该读者编号！"));
    }
    // The reader is stored before its state is tested, so a lost, cancelled or expired reader is
    // still in the result. Callers must ask passed(), not merely whether reader is filled.
    result.reader = std::move(reader);
    const Reader &r = *result.reader;
    if (r.state == u"挂失"_qs)
        return refuse(R::Lost, QStringLiteral("该读者已经挂失！"));
    if (r.state == u"注销"_qs)
        return refuse(R::Cancelled, QStringLiteral("该读者已经注销！"));
    // A card is good through its expiry day: expiring today passes, expiring yesterday is refused.
    // A missing or invalid date never counts as expired. Since state is tested first, a lost card
    // that has also expired is reported as lost.
    if (v.checksExpiry && r.unlimited == u"否"_qs && r.expiryDate.isValid() && r.expiryDate < today)
        return refuse(R::Expired, QStringLiteral("该读者已经过期！"));
    return result;
}

} // namespace

DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today, Desk desk)
{
    return check(db, number, today, deskCheckVariation(desk));
}

DeskReaderCheck checkDeskReader(const QSqlDatabase &db, const QString &number, const QDate &today,
                                bool checkExpiry)
{
    // Only the expiry rule can be chosen here; empty and unknown numbers are always reported.
    DeskCheckVariation v;
    v.checksExpiry = checkExpiry;
    return check(db, number, today, v);
}

} // namespace circulation
