/*
 * Queries and stores the rows of the publisher table 出版社, found by their ISBN. Inserts and updates
 * first pass check(), which turns the text of publisherInputError into a DbError, so a caller can
 * handle refused input and database failures in one catch.
 */
#include "catalogue/publishers/Publishers.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

namespace {
void check(const Publisher &p)
{
    const QString error = publisherInputError(p);
    if (!error.isEmpty())
        throw DbError(error);
}
} // namespace

PickerQuery publisherRows(PublisherFilter by, const QString &text, const QSqlDatabase &db)
{
    const QString column
        = by == PublisherFilter::Isbn ? QStringLiteral(R"("ISBN")") : QStringLiteral(R"("出版社名称")");
    const QString select = QStringLiteral(R"(SELECT "ISBN", "出版社名称", "出版地" FROM "出版社" WHERE )");
    const QString order = QStringLiteral(R"( ORDER BY "ISBN")");
    if (text.isEmpty())
        return { select + column + QStringLiteral(" IS NOT NULL") + order, {} };
    // The text is escaped before the outer "%" signs are added, so only those act as wildcards:
    // 7-30 is bound as %7-30%.
    return { select + Dialect::of(db).likeIgnoreCase(column) + order,
             { QLatin1Char('%') + likeEscape(text) + QLatin1Char('%') } };
}

QString publisherInputError(const Publisher &p)
{
    if (p.isbn.isEmpty())
        return QStringLiteral("请输入ISBN！");
    if (p.name.isEmpty())
        return QStringLiteral("请输入出版社名称！");
    return {};
}

void insertPublisher(const QSqlDatabase &db, const Publisher &p)
{
    check(p);
    Db::exec(db, QStringLiteral(R"(INSERT INTO "出版社" ("ISBN", "出版社名称", "出版地") VALUES (?, ?, ?))"),
             { p.isbn, p.name, p.place });
}

void updatePublisher(const QSqlDatabase &db, const QString &originalIsbn, const Publisher &p)
{
    check(p);
    // The row is found by its old key, so p may carry a new ISBN. A count of 0 means that key is
    // gone.
    if (Db::execCount(
            db,
            QStringLiteral(
                R"(UPDATE "出版社" SET "ISBN" = ?, "出版社名称" = ?, "出版地" = ? WHERE "ISBN" = ?)"),
            { p.isbn, p.name, p.place, originalIsbn })
        != 1)
        throw DbError(QStringLiteral("该出版社已被删除！"));
}

void deletePublisher(const QSqlDatabase &db, const QString &isbn)
{
    // No row count is checked here, so an ISBN already gone raises no error.
    Db::exec(db, QStringLiteral(R"(DELETE FROM "出版社" WHERE "ISBN" = ?)"), { isbn });
}

} // namespace catalogue
