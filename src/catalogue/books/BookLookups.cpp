#include "catalogue/books/BookLookups.h"

#include "catalogue/books/BookList.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>

namespace catalogue {

namespace {

QString q(const QString &name)
{
    return Dialect::quote(name);
}

BoundSql booksWhere(const QString &column, const QString &value)
{
    return { QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                 .arg(q(bookTable()), Dialect().equalsIgnoreCase(q(column)), q(QStringLiteral("ID"))),
             { value } };
}

} // namespace

std::optional<QString> publisherKeyOfIsbn(const QString &t)
{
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
    QSqlQuery r = Db::exec(db,
                           QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?%5")
                               .arg(q(QStringLiteral("ISBN")), q(QStringLiteral("出版社名称")),
                                    q(QStringLiteral("出版地")), q(QStringLiteral("出版社")),
                                    Dialect::limitOffset(1)),
                           { *key });
    if (!r.next())
        return std::nullopt;
    return Publisher { r.value(0).toString(), r.value(1).toString(), r.value(2).toString() };
}

std::optional<ClassMatch> lookupClass(const QSqlDatabase &db, const QString &code)
{
    const Dialect d = Dialect::of(db);
    struct Source
    {
        QString table, code, name;
    };
    const Source sources[]
        = { { QStringLiteral("图书类型"), QStringLiteral("分类号"), QStringLiteral("分类名称") },
            { QStringLiteral("ztfl"), QStringLiteral("ztcode"), QStringLiteral("ztname") } };
    for (const Source &s : sources) {
        QSqlQuery r = Db::exec(db,
                               QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4%5")
                                   .arg(q(s.code), q(s.name), q(s.table), d.equalsIgnoreCase(q(s.code)),
                                        Dialect::limitOffset(1)),
                               { code });
        if (r.next())
            return ClassMatch { r.value(0).toString(), r.value(1).toString() };
    }
    return std::nullopt;
}

BoundSql booksWithIsbn(const QString &isbn)
{
    return booksWhere(QStringLiteral("标准ISBN"), isbn);
}

BoundSql booksWithTitle(const QString &title)
{
    return booksWhere(QStringLiteral("书籍名称"), title);
}

BoundSql booksWithNumber(const QString &number)
{
    return booksWhere(QStringLiteral("书籍编号"), number);
}

QList<qint64> idsOf(const QSqlDatabase &db, const BoundSql &query)
{
    QSqlQuery r = Db::exec(
        db, QStringLiteral("SELECT %1 FROM (%2) found").arg(q(QStringLiteral("ID")), query.sql), query.binds);
    QList<qint64> ids;
    while (r.next())
        ids.append(r.value(0).toLongLong());
    return ids;
}

QStringList sameIsbnCopyColumns()
{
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
    c[0] = QStringLiteral("标准ISBN");
    return c;
}

QStringList existingBookCopyColumns()
{
    return QStringLiteral("书籍名称,拼音,标准ISBN,作者信息,书籍价格,中图分类,分类名称,出版社名,出版地点,"
                          "出版日期,书籍页码,"
                          "存放位置,密级,当前本数,书籍开本,所属语种,配送物品,书籍版次,所属丛书,印刷版面,"
                          "备注信息,内容简介,"
                          "图片,bookimage,藏书总量,馆内剩余,索书号,种次号")
        .split(QLatin1Char(','));
}

} // namespace catalogue
