/*
 * Changes a reader's card status in the database and words the refusals of a refund. The refund
 * itself is left to Readers::remove, whose DeleteRefusal the caller passes on to
 * refundRefusalText.
 */
#include "circulation/cards/CardStatus.h"

#include "core/Db.h"

namespace circulation {

bool CardStatus::set(const QSqlDatabase &db, const QString &readerNo, const QString &state)
{
    // The number of rows hit tells whether the reader exists; zero means the number matched
    // nobody.
    return Db::execCount(db, QStringLiteral(R"(UPDATE "读者资料" SET "读者状态" = ? WHERE "读者编号" = ?)"),
                         { state, readerNo })
        > 0;
}

DeleteRefusal CardStatus::refund(const QSqlDatabase &db, const QString &readerNo)
{
    return Readers::remove(db, readerNo);
}

QString CardStatus::refundRefusalText(DeleteRefusal refusal)
{
    switch (refusal) {
    case DeleteRefusal::OpenBookLoans:
        return QStringLiteral("此读者有书籍未归还，不能退卡！");
    case DeleteRefusal::OpenPeriodicalLoans:
        return QStringLiteral("此读者有期刊未归还，不能退卡！");
    case DeleteRefusal::OpenAudioVisualLoans:
        return QStringLiteral("此读者有音像制品未归还，不能退卡！");
    case DeleteRefusal::Gone:
        return QStringLiteral("没有找到该读者，请重新输入读者编号！");
    case DeleteRefusal::None:
        // No refusal gives an empty text.
        break;
    }
    return {};
}

} // namespace circulation
