#include "catalogue/publishers/Publishers.h"

#include "core/Db.h"
#include "core/Dialect.h"

namespace catalogue {

namespace {
const QString kTable = QStringLiteral("出版社");
const QString kIsbn = QStringLiteral("ISBN");
const QString kName = QStringLiteral("出版社名称");
const QString kPlace = QStringLiteral("出版地");

QString q(const QString &identifier)
{
    return Dialect::quote(identifier);
}

void check(const Publisher &p)
{
    const QString error = publisherInputError(p);
    if (!error.isEmpty())
        throw DbError(error);
}
} // namespace

PickerQuery publisherRows(PublisherFilter by, const QString &text, const QSqlDatabase &db)
{
    const QString column = q(by == PublisherFilter::Isbn ? kIsbn : kName);
    const QString select
        = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE ").arg(q(kIsbn), q(kName), q(kPlace), q(kTable));
    const QString order = QStringLiteral(" ORDER BY %1").arg(q(kIsbn));
    if (text.isEmpty())
        return { select + column + QStringLiteral(" IS NOT NULL") + order, {} };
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
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                 .arg(q(kTable), q(kIsbn), q(kName), q(kPlace)),
             { p.isbn, p.name, p.place });
}

void updatePublisher(const QSqlDatabase &db, const QString &originalIsbn, const Publisher &p)
{
    check(p);
    if (Db::execCount(db,
                      QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %2 = ?")
                          .arg(q(kTable), q(kIsbn), q(kName), q(kPlace)),
                      { p.isbn, p.name, p.place, originalIsbn })
        != 1)
        throw DbError(QStringLiteral("该出版社已被删除！"));
}

void deletePublisher(const QSqlDatabase &db, const QString &isbn)
{
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(kTable), q(kIsbn)), { isbn });
}

} // namespace catalogue
