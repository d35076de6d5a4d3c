/*
 * Finds what the book dialog can fill in from an ISBN, a class code or an existing book. Publisher
 * and class are looked up at once and come back empty when nothing matches; the book searches are
 * only built here as SQL with bound values, for the caller to run or to pass to idsOf(). The
 * column lists at the end name the fields to copy from a book found that way.
 */
#include "catalogue/books/BookLookups.h"

#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

namespace catalogue {

namespace {

// The column goes into the SQL text itself, so it must be a quoted name fixed in the code; the
// searched value is bound.
BoundSql booksWhere(const QString &quotedColumn, const QString &value)
{
    return { QStringLiteral(R"(SELECT * FROM "书籍资料" WHERE %1 ORDER BY "ID")")
                 .arg(Dialect().equalsIgnoreCase(quotedColumn)),
             { value } };
}

} // namespace

std::optional<QString> publisherKeyOfIsbn(const QString &t)
{
    // Expects the digits without hyphens, as the length alone decides where the publisher part
    // starts. "9787302123456" starts at index 4 with '3', which means three digits and the key
    // "7-302"; "7302123456" gives the same from index 1. A first digit without a case leaves the
    // length 0 and the key "7-".
    int start = -1;
    if (t.size() == 13)
        start = 4;
    else if (t.size() == 10)
        start = 1;
    else
        return std::nullopt;
    int length = 0;
    switch (t.at(start).unicode()) {
    case '0':
        length = 2;
        break;
    case '1':
    case '2':
    case '3':
        length = 3;
        break;
    case '5':
        length = 4;
        break;
    case '8':
        length = 5;
        break;
    default:
        break;
    }
    return QStringLiteral("7-") + t.mid(start, length);
}

std::optional<Publisher> publisherOfIsbn(const QSqlDatabase &db, const QString &isbnText)
{
    const std::optional<QString> key = publisherKeyOfIsbn(isbnText.trimmed());
    if (!key)
        return std::nullopt;
    QSqlQuery r = Db::exec(
        db, QStringLiteral(R"(SELECT "ISBN", "出版社名称", "出版地" FROM "出版社" WHERE "ISBN" = ? LIMIT 1)"),
        { *key });
    if (!r.next())
        return std::nullopt;
    return Publisher { r.value(0).toString(), r.value(1).toString(), r.value(2).toString() };
}

std::optional<ClassMatch> lookupClass(const QSqlDatabase &db, const QString &code)
{
    const Dialect d = Dialect::of(db);
    const QString lookups[] = {
        QStringLiteral(R"(SELECT "分类号", "分类名称" FROM "图书类型" WHERE %1 LIMIT 1)")
            .arg(d.equalsIgnoreCase(QStringLiteral(R"("分类号")"))),
        QStringLiteral(R"(SELECT "ztcode", "ztname" FROM "ztfl" WHERE %1 LIMIT 1)")
            .arg(d.equalsIgnoreCase(QStringLiteral(R"("ztcode")"))),
    };
    // The order matters: ztfl is asked only when 图书类型 has no such code.
    for (const QString &sql : lookups) {
        QSqlQuery r = Db::exec(db, sql, { code });
        if (r.next())
            return ClassMatch { r.value(0).toString(), r.value(1).toString() };
    }
    return std::nullopt;
}

BoundSql booksWithIsbn(const QString &isbn)
{
    return booksWhere(QStringLiteral(R"("标准ISBN")"), isbn);
}

BoundSql booksWithTitle(const QString &title)
{
    return booksWhere(QStringLiteral(R"("书籍名称")"), title);
}

BoundSql booksWithNumber(const QString &number)
{
    return booksWhere(QStringLiteral(R"("书籍编号")"), number);
}

QList<qint64> idsOf(const QSqlDatabase &db, const BoundSql &query)
{
    // The query must deliver an "ID" column. The wrapper adds no placeholder, so the query's own
    // binds still fit.
    QSqlQuery r = Db::exec(db, QStringLiteral(R"(SELECT "ID" FROM (%1) found)").arg(query.sql), query.binds);
    QList<qint64> ids;
    while (r.next())
        ids.append(r.value(0).toLongLong());
    return ids;
}

QStringList sameIsbnCopyColumns()
{
    // The title has to stay first, because sameTitleCopyColumns() overwrites entry 0.
    return QStringLiteral(
               "书籍名称,作者信息,书籍价格,中图分类,分类名称,出版社名,出版地点,出版日期,书籍页码,存放位置,"
               "密级,"
               "当前本数,书籍开本,所属语种,配送物品,书籍版次,所属丛书,印刷版面,备注信息,内容简介,图片,"
               "bookimage,索书号,种次号")
        .split(QLatin1Char(','));
}

QStringList sameTitleCopyColumns()
{
    QStringList c = sameIsbnCopyColumns();
    // Books found by title already share it, so the ISBN is copied in its place.
    c[0] = QStringLiteral("标准ISBN");
    return c;
}

QStringList existingBookCopyColumns()
{
    // Beyond the same-ISBN list this takes 拼音, 标准ISBN and the two counts 藏书总量 and 馆内剩余; 书籍编号 is
    // left out.
    return QStringLiteral("书籍名称,拼音,标准ISBN,作者信息,书籍价格,中图分类,分类名称,出版社名,出版地点,"
                          "出版日期,书籍页码,"
                          "存放位置,密级,当前本数,书籍开本,所属语种,配送物品,书籍版次,所属丛书,印刷版面,"
                          "备注信息,内容简介,"
                          "图片,bookimage,藏书总量,馆内剩余,索书号,种次号")
        .split(QLatin1Char(','));
}

} // namespace catalogue
