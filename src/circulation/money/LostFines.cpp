/*
 * Checks the typed amount of a fine for a lost book, and adds, deletes and selects the rows that
 * record such fines. Each row copies the reader's number, name, sex and type, and holds the title
 * as plain text.
 */
#include "circulation/money/LostFines.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/TypedNumber.h"

namespace circulation {

QString LostFines::amountError(const QString &text, Money *amount)
{
    // The bare "0" is refused as typed; " 0" passes and records a fine of 0.
    if (text.isEmpty() || text == QLatin1String("0"))
        return QStringLiteral("请输入罚款金额！");
    const std::optional<Money> m = TypedNumber::amount(text);
    if (!m)
        return QStringLiteral("罚款金额输入错误！");
    // A refused text leaves the caller's amount as it was.
    if (amount)
        *amount = *m;
    return {};
}

void LostFines::record(const QSqlDatabase &db, const LostFine &f)
{
    Db::exec(db,
             QStringLiteral(R"(INSERT INTO "丢失罚款" ("读者编号", "读者姓名", "读者性别", "读者类型", )"
                            R"("罚款金额", "书籍名称", "罚款日期", "备注") VALUES (?, ?, ?, ?, ?, ?, ?, ?))"),
             { f.readerNo, f.readerName, f.readerSex, f.readerType, f.amount.toDb(), f.title,
               Dialect::of(db).dateValue(f.date), f.note });
}

bool LostFines::remove(const QSqlDatabase &db, qint64 serial)
{
    // False means that no row had this serial.
    return Db::execCount(db, QStringLiteral(R"(DELETE FROM "丢失罚款" WHERE "序号" = ?)"), { serial }) > 0;
}

QString LostFines::selectAll()
{
    // Ends at the table name, so a WHERE or ORDER BY can be appended.
    return QStringLiteral(R"(SELECT "序号", "读者编号", "读者姓名", "读者性别", "读者类型", "罚款金额", )"
                          R"("书籍名称", "罚款日期", "备注" FROM "丢失罚款")");
}

} // namespace circulation
