/*
 * Holds the queries and column mappings that turn outside book data into values for the book
 * table, and pick-list rows into rows of the catalogue server. ISBNs pass through serverIsbn or
 * the same rule in uploadValues, so uploaded rows are found again by later look-ups.
 * bookFromBookInfo, bookFromPickRow and uploadValues each rely on a fixed pairing of columns, and
 * a change to one pairing usually concerns the others. Nothing is kept between calls.
 */
#include "catalogue/books/IsbnLookup.h"

#include "catalogue/books/BookLookups.h"
#include "catalogue/items/PriceText.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/TextFunctions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue {

namespace {

// Values are bound, so the SQL does not need this. It changes the stored text itself: It's is
// uploaded as It"s.
QString noApostrophes(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}

} // namespace

QStringList bookInfoColumns()
{
    // The id has to stay in the list, because the chain matches the user's pick to the rows
    // already read by it.
    return QStringLiteral(
               "IsbnNo,ISBN,Title,OtherTitle,Fjtitle,Fctitle,Author,PubPlace,Publisher,Pubdate,Price,"
               "Page,BindingMode,ClassCode,Size,SeriesName,Abstract,Keywords,Language,id")
        .split(QLatin1Char(','));
}

QStringList ownBookCopyColumns()
{
    // In this step the ISBN was typed into a search box and not into the book's own field, so
    // 标准ISBN has to be copied as well.
    return QStringList { QStringLiteral("标准ISBN") } + sameIsbnCopyColumns();
}

BoundSql preCatalogueWithIsbn(const QString &isbn)
{
    return { QStringLiteral(R"(SELECT * FROM "书籍预编" WHERE %1 ORDER BY "ID")")
                 .arg(Dialect().equalsIgnoreCase(QStringLiteral(R"("标准ISBN")"))),
             { isbn } };
}

QVariantMap readPreCatalogue(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery r = Db::exec(
        db,
        QStringLiteral(
            R"(SELECT "书籍名称", "出版社名", "作者信息", "出版地点", "出版日期", "书籍价格", "书籍页码", )"
            R"("书籍开本", "所属语种", "书籍版次", "中图分类", "分类名称", "内容简介", "当前本数", "所属丛书", )"
            R"("印刷版面", "配送物品" FROM "书籍预编" WHERE "ID" = ?)"),
        { id });
    QVariantMap row;
    // An ID that is gone gives an empty map and no error. The keys are the field names, which are
    // the book table's names too, so the map can be applied directly.
    if (r.next()) {
        for (int i = 0; i < r.record().count(); ++i)
            row.insert(r.record().fieldName(i), r.value(i));
    }
    return row;
}

QString serverIsbn(const QString &typed)
{
    const QString t = typed.trimmed();
    // Text without a hyphen is only trimmed, even if it is no ISBN at all.
    return t.contains(QLatin1Char('-')) ? NormalizeIsbn(t) : t;
}

QList<QVariantMap> catalogueServerBooks(const QSqlDatabase &server, const QString &typed)
{
    // The select list is the one the book dialog's pick list shows.
    QStringList select;
    for (const QString &c : bookInfoColumns())
        select.append(Dialect::quote(c));
    QSqlQuery r = Db::exec(
        server,
        QStringLiteral(R"(SELECT %1 FROM "bookinfo" WHERE %2 ORDER BY "id")")
            .arg(select.join(QLatin1String(", ")), Dialect().equalsIgnoreCase(QStringLiteral(R"("IsbnNo")"))),
        { serverIsbn(typed) });
    QList<QVariantMap> rows;
    while (r.next()) {
        QVariantMap row;
        for (int i = 0; i < r.record().count(); ++i)
            row.insert(r.record().fieldName(i), r.value(i));
        rows.append(row);
    }
    return rows;
}

QString storablePrice(const QString &text)
{
    const QString price = getJG(text.trimmed());
    bool ok = false;
    price.toDouble(&ok);
    return ok ? price : QStringLiteral("0");
}

QVariantMap bookFromBookInfo(const QVariantMap &row)
{
    // Some pairs do not follow from the names: Keywords holds 分类名称 and Fctitle holds 当前本数.
    // uploadValues writes them the same way round, so the two must change together.
    static const QList<QPair<const char *, const char *>> map = {
        { "IsbnNo", "标准ISBN" },     { "Title", "书籍名称" },     { "Publisher", "出版社名" },
        { "Author", "作者信息" },     { "PubPlace", "出版地点" },  { "Pubdate", "出版日期" },
        { "Page", "书籍页码" },       { "Size", "书籍开本" },      { "Language", "所属语种" },
        { "SeriesName", "所属丛书" }, { "ClassCode", "中图分类" }, { "Keywords", "分类名称" },
        { "Abstract", "内容简介" },   { "Fctitle", "当前本数" },
    };
    QVariantMap book;
    // A missing or null server column becomes an empty string, so the map has every target column
    // whatever the row contains.
    for (const auto &[from, to] : map)
        book.insert(QString::fromUtf8(to), row.value(QLatin1String(from)).toString().trimmed());
    book.insert(QStringLiteral("书籍价格"), storablePrice(row.value(QStringLiteral("Price")).toString()));
    return book;
}

QVariantMap bookFromPickRow(const QStringList &texts)
{
    // Sub-item k of the pick list, in the list's column order.
    static const char *const columns[]
        = { "出版社名", "作者信息", "出版地点", "出版日期", "书籍价格", "书籍页码",
            "书籍开本", "所属语种", "书籍版次", "中图分类", "分类名称", "内容简介",
            "当前本数", "所属丛书", "印刷版面", "配送物品", "标准ISBN" };
    QVariantMap book;
    book.insert(QStringLiteral("书籍名称"), texts.value(0).trimmed());
    // The caption shifts the texts by one: k = 4, 书籍价格, reads texts[5], and k = 16, 标准ISBN, reads
    // texts[17]. A short row gives empty strings, since value() tolerates an index past the end.
    for (int k = 0; k < int(std::size(columns)); ++k)
        book.insert(QString::fromUtf8(columns[k]), texts.value(k + 1).trimmed());
    // Replaces the raw price text that the loop has just put in.
    book.insert(QStringLiteral("书籍价格"), storablePrice(texts.value(5)));
    return book;
}

QVariantList uploadValues(const QStringList &texts)
{
    // Numbers here are sub-item positions as in bookFromPickRow, so sub(9) is 中图分类 and sub(12) is
    // 当前本数.
    const auto sub = [&texts](int k) { return texts.value(k + 1).trimmed(); };
    const QString isbn = sub(16);
    // The order must match the column list in uploadFound, as the binding is by position. The ISBN
    // goes in twice: in the form look-ups search by, then as the record gave it. The two empty
    // strings fill Fjtitle and BindingMode, for which a pick row has no text.
    return { isbn.contains(QLatin1Char('-')) ? NormalizeIsbn(isbn) : isbn,
             isbn,
             noApostrophes(texts.value(0).trimmed()),
             QString(),
             sub(12),
             noApostrophes(sub(1)),
             sub(2),
             sub(0),
             sub(3),
             sub(4),
             sub(5),
             QString(),
             sub(9),
             sub(6),
             sub(13),
             noApostrophes(sub(11)),
             sub(10),
             sub(7) };
}

int uploadFound(const QSqlDatabase &server, const QList<QStringList> &rows)
{
    // The columns in the order of uploadValues.
    const QString sql = QStringLiteral(
        R"(INSERT INTO "bookinfo" ("IsbnNo", "ISBN", "Title", "Fjtitle", "Fctitle", "Author", "PubPlace", )"
        R"("Publisher", "Pubdate", "Price", "Page", "BindingMode", "ClassCode", "Size", "SeriesName", "Abstract", )"
        R"("Keywords", "Language") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    int stored = 0;
    for (const QStringList &row : rows) {
        // No transaction is opened here, so the rows before a refused one are kept. With the third
        // of five refused, the result is 2 and the last two are not tried.
        if (!Db::tryExec(server, sql, uploadValues(row)))
            break;
        ++stored;
    }
    return stored;
}

bool recordNotFound(const QSqlDatabase &server, const QString &isbn, const QDateTime &now)
{
    return Db::tryExec(server, QStringLiteral(R"(INSERT INTO "NotFind" ("ISBN", "GetTime") VALUES (?, ?))"),
                       { isbn, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) });
}

} // namespace catalogue
