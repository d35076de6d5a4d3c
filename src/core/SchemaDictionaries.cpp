/*
 * Lists the nine dictionary names that mainTables() turns into tables there, in the order they are
 * created.
 */
#include "core/Schema.h"

namespace Schema {

QStringList dictionaryTables()
{
    return {QStringLiteral("馆藏地"),   QStringLiteral("存放位置"), QStringLiteral("所属语种"),
            QStringLiteral("书籍开本"), QStringLiteral("印刷版面"), QStringLiteral("单位部门"),
            QStringLiteral("区域类型"), QStringLiteral("商品类型"), QStringLiteral("密级")};
}

} // namespace Schema
