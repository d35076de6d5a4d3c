/*
 * Records books handed out to a reader and takes them off the stock. quantityError, covers and
 * value work on the typed and pending data without the database. commit tests the stock again
 * inside its transaction, since the pending lines may hold old figures. update and remove touch
 * the hand-out rows alone.
 */
#include "circulation/handouts/HandOuts.h"

#include "catalogue/items/ItemRecord.h"
#include "circulation/loans/DeskRefusal.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

namespace circulation {

QString HandOuts::quantityError(const QString &text, int *quantity)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入发放数量！");
    // Copies are counted whole: a fraction or a negative number would give
    // stock that no shelf holds.
    static const QRegularExpression whole(QStringLiteral("^\\+?[0-9]{1,9}$"));
    bool ok = false;
    // The pattern allows nine digits at most, so the number fits an int. "+12" gives 12; "1.5"
    // fails the pattern, and "0" passes it but is refused by n <= 0.
    const int n = t.toInt(&ok);
    if (!whole.match(t).hasMatch() || !ok || n <= 0)
        return QStringLiteral("发放数量输入错误！");
    if (quantity)
        *quantity = n;
    return {};
}

bool HandOuts::covers(const ItemRow &book, const QList<HandOutLine> &pending, int quantity)
{
    // Summed in 64 bits, so many large lines cannot overflow. With 5 copies left and pending lines
    // of 3 and 1 for this book, a quantity of 1 is covered and 2 is not.
    qint64 wanted = quantity;
    for (const HandOutLine &l : pending) {
        if (l.book.id == book.id)
            wanted += l.quantity;
    }
    return wanted <= book.remaining;
}

// A price that does not parse as money gives an empty text, which commitOnce stores as NULL.
QString HandOuts::value(const HandOutLine &line)
{
    const std::optional<Money> price = Money::parse(line.book.price);
    if (!price)
        return {};
    return (*price * line.quantity).toString();
}

void HandOuts::commit(const QSqlDatabase &db, const HandOutCommit &commit)
{
    // The retry repeats the whole transaction; commitOnce builds its sums and binds anew each
    // time, so nothing carries over from the failed run.
    Db::retryOnce([&] { commitOnce(db, commit); });
}

void HandOuts::commitOnce(const QSqlDatabase &db, const HandOutCommit &c)
{
    // Lines of the same book are added up, so its stock is tested once against the total: lines of
    // 2 and 3 become one update by 5. The map's sorted keys also give the order for locking.
    QMap<qint64, qint64> perBook; // ID order
    for (const HandOutLine &l : c.lines)
        perBook[l.book.id] += l.quantity;
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    lockItemsInOrder(db, perBook.keys());
    for (auto it = perBook.cbegin(); it != perBook.cend(); ++it) {
        const int changed
            = Db::execCount(db,
                            QStringLiteral(R"(UPDATE "书籍资料" SET "馆内剩余" = "馆内剩余" - ? )"
                                           R"(WHERE "ID" = ? AND "馆内剩余" >= ?)"),
                            { it.value(), it.key(), it.value() });
        // No row changes when the book is gone or holds too few copies. The throw skips
        // tx.commit(), so books already lowered in this loop are not kept.
        if (changed != 1)
            throw DeskRefusal(shortStockText(), it.key());
    }
    for (const HandOutLine &l : c.lines) {
        QSqlQuery b
            = Db::exec(db,
                       QStringLiteral(R"(SELECT "书籍编号", "书籍名称", "标准ISBN", "作者信息", "书籍价格", )"
                                      R"("中图分类", "分类名称", "出版社名", "出版地点", "出版日期", )"
                                      R"("书籍页码" FROM "书籍资料" WHERE "ID" = ?)"),
                       { l.book.id });
        if (!b.next())
            throw DeskRefusal(QStringLiteral("没有找到该书籍编号！"), l.book.id);
        // The binds follow the INSERT's column order: the 11 book columns as selected, then 7
        // values from the commit and the line, 18 in all. A new column has to be added at the same
        // position in each.
        QVariantList binds;
        for (int i = 0; i < 11; ++i)
            binds << b.value(i);
        // The amount uses the price held in the line, while the price column is copied from the
        // book row just read.
        const QString value = HandOuts::value(l);
        binds << c.readerNo << c.readerName << c.readerType << l.quantity
              << (value.isEmpty() ? QVariant() : QVariant(value)) << d.dateValue(c.today) << c.operatorName;
        Db::exec(
            db,
            QStringLiteral(
                R"(INSERT INTO "书籍发放" ("书籍编号", "书籍名称", "标准ISBN", "作者信息", )"
                R"("书籍价格", "中图分类", "分类名称", "出版社名", "出版地点", "出版日期", )"
                R"("书籍页码", "读者编号", "读者姓名", "读者类型", "发放数量", "价值金额", )"
                R"("发放日期", "操作员") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
            binds);
    }
    tx.commit();
}

QStringList HandOuts::editableColumns()
{
    return { QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("发放日期") };
}

void HandOuts::update(const QSqlDatabase &db, qint64 id, const QVariantMap &changes)
{
    const QStringList allowed = editableColumns();
    QVariantMap checked;
    // Every change is checked before the first write, so one refused column or day keeps the
    // others from being written too.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (!allowed.contains(it.key()))
            throw DbError(QStringLiteral("字段【%1】不能修改！").arg(it.key()));
        QVariant v = it.value();
        // Only text is parsed as a day; other value types pass unchanged. Blank text becomes NULL
        // and clears the day.
        if (it.key() == QStringLiteral("发放日期") && v.typeId() == QMetaType::QString) {
            const QString text = v.toString().trimmed();
            const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!text.isEmpty() && !day.isValid())
                throw DbError(QStringLiteral("发放日期输入错误！"));
            v = text.isEmpty() ? QVariant() : QVariant(day);
        }
        checked.insert(it.key(), v);
    }
    if (!checked.isEmpty())
        catalogue::RowStore::updateRow(db, QStringLiteral("书籍发放"), id, checked);
}

bool HandOuts::remove(const QSqlDatabase &db, qint64 id)
{
    // False means that no row had this ID.
    return Db::execCount(db, QStringLiteral(R"(DELETE FROM "书籍发放" WHERE "ID" = ?)"), { id }) > 0;
}

} // namespace circulation
