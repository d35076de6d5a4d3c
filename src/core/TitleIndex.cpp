/*
 * Builds the SQL texts that divide the rows between the title index and the index of the rows left
 * out, both from one byte sum over the six columns.
 */
#include "core/TitleIndex.h"

#include "core/Dialect.h"

namespace TitleIndex {

namespace {

QString bytes(const QString &qualifier)
{
    // A NULL column counts as 0, because a NULL sum would meet neither condition. A sum of 2000
    // falls inside the index, 2001 outside.
    QStringList terms;
    for (const QString &c : columns())
        terms << QStringLiteral("coalesce(octet_length(%1%2), 0)").arg(qualifier, Dialect::quote(c));
    return terms.join(QStringLiteral(" + "));
}

} // namespace

const QStringList &columns()
{
    static const QStringList c = { QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                                   QStringLiteral("出版社名"), QStringLiteral("中图分类"), QStringLiteral("分类名称") };
    return c;
}

QString name()
{
    return QStringLiteral("ix_书籍资料_书名次序");
}

QString leftOutName()
{
    return QStringLiteral("ix_书籍资料_书名过长");
}

QString inIndex(const QString &qualifier)
{
    return bytes(qualifier) + QStringLiteral(" <= %1").arg(kMaxBytes);
}

QString leftOut(const QString &qualifier)
{
    return bytes(qualifier) + QStringLiteral(" > %1").arg(kMaxBytes);
}

} // namespace TitleIndex
