/*
 * Reads rows of the second catalogue as maps from column name to value, and renames columns of a
 * chosen row for the book and periodical dialogs. A search checks the column, builds a filter and
 * passes it to rerunSecondCatalogue, which runs the query, so a caller that keeps the filter can
 * repeat the search without the column or value.
 */
#include "sources/secondcatalogue/SecondCatalogue.h"

#include "core/Db.h"
#include "core/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace sources {

QList<QVariantMap> rerunSecondCatalogue(const QSqlDatabase &db, const QString &table,
                                        const catalogue::ListFilter &filter)
{
    // filter.where follows the table name as it stands and must bring its own WHERE; its values
    // travel separately as binds.
    QSqlQuery r = Db::exec(db, QStringLiteral("SELECT * FROM %1%2").arg(Dialect::quote(table), filter.where),
                           filter.binds);
    QList<QVariantMap> rows;
    while (r.next()) {
        QVariantMap row;
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i), r.value(i));
        rows.append(row);
    }
    return rows;
}

QList<QVariantMap> searchSecondCatalogue(const QSqlDatabase &db, const QString &table, const QString &column,
                                         const QString &value, bool fuzzy, catalogue::ListFilter *filterUsed)
{
    const std::optional<QString> checked = Db::column(db, table, column);
    if (!checked)
        throw DbError(QStringLiteral("%1中没有列%2！").arg(table, column));
    const catalogue::ListFilter filter = catalogue::quickSearchFilter(Dialect::quote(*checked), value, fuzzy);
    // Handed out before the query runs, so it is set even if the query throws.
    if (filterUsed)
        *filterUsed = filter;
    return rerunSecondCatalogue(db, table, filter);
}

QVariantMap bookFromMaster(const QVariantMap &row, const QString &ssh)
{
    static const QList<QPair<const char *, const char *>> map = {
        { "Title", "书籍名称" },     { "BarCode", "标准ISBN" },  { "Author", "作者信息" },
        { "Publisher", "出版社名" }, { "PubPlace", "出版地点" }, { "Pubdate", "出版日期" },
        { "Abstract", "内容简介" },  { "Page", "书籍页码" },     { "TitleFirst", "拼音" },
        { "ClassCode", "中图分类" }, { "Keywords", "分类名称" },
    };
    QVariantMap book;
    // A source column the row lacks still makes an entry, with an invalid value.
    for (const auto &[from, to] : map)
        book.insert(QString::fromUtf8(to), row.value(QLatin1String(from)));
    const QVariant code = row.value(QStringLiteral("ClassCode"));
    book.insert(QStringLiteral("种次号"), ssh);
    // Class "I247.5" with ssh "12" gives "I247.5/12"; a null class gives a null value.
    book.insert(QStringLiteral("索书号"),
                code.isNull() ? QVariant() : QVariant(code.toString() + QLatin1Char('/') + ssh));
    return book;
}

QVariantMap periodicalFromMaster(const QVariantMap &row)
{
    QVariantMap out;
    out.insert(QStringLiteral("期刊名称"), row.value(QStringLiteral("期刊名称")));
    out.insert(QStringLiteral("标准ISSN"), row.value(QStringLiteral("ISSN")));
    // These columns have the same name on both sides; only ISSN changes.
    for (const char *c : { "主编信息", "期刊价格", "中图分类", "分类名称", "出版社名", "出版地点", "期刊刊期",
                           "所属语种", "期刊开本", "统一刊号", "订购号", "地址" })
        out.insert(QString::fromUtf8(c), row.value(QString::fromUtf8(c)));
    return out;
}

} // namespace sources
