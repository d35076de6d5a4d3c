/*
 * Keeps the table and column names of three kinds of library item as constants built on first use.
 * all() lists pointers to them and ofItems() searches that list, so a returned pointer stays valid
 * until the program exits and must not be deleted.
 */
#include "core/ItemKinds.h"

using namespace Qt::Literals::StringLiterals;

namespace ItemKinds {

const Kind &books()
{
    static const Kind k {
        .items = u"书籍资料"_s,
        .loans = u"书籍借阅清单"_s,
        .returns = u"书籍归还清单"_s,
        .itemKey = u"书籍索引"_s,
        .writeOffs = u"书籍注销"_s,
        .number = u"书籍编号"_s,
        .title = u"书籍名称"_s,
        .copyNo = u"当前本数"_s,
        .price = u"书籍价格"_s,
        .isbn = u"标准ISBN"_s,
        .author = u"作者信息"_s,
        .secrecy = u"密级"_s,
        .total = u"藏书总量"_s,
        .remaining = u"馆内剩余"_s,
    };
    return k;
}

const Kind &periodicals()
{
    // copyNo and secrecy stay empty here, so code that builds SQL from a Kind has to test them
    // first.
    static const Kind k {
        .items = u"期刊资料"_s,
        .loans = u"期刊借阅清单"_s,
        .returns = u"期刊归还清单"_s,
        .itemKey = u"期刊索引"_s,
        .writeOffs = u"期刊注销"_s,
        .number = u"期刊编号"_s,
        .title = u"期刊名称"_s,
        .price = u"期刊价格"_s,
        .isbn = u"标准ISSN"_s,
        .author = u"主编信息"_s,
        .total = u"馆藏总量"_s,
        .remaining = u"馆内剩余"_s,
    };
    return k;
}

const Kind &audioVisual()
{
    // writeOffs, copyNo and author stay empty. Designated initializers must keep the order in
    // which Kind declares its fields.
    static const Kind k {
        .items = u"音像制品"_s,
        .loans = u"音像借阅清单"_s,
        .returns = u"音像归还清单"_s,
        .itemKey = u"音像索引"_s,
        .number = u"编号"_s,
        .title = u"名称"_s,
        .price = u"价格"_s,
        .isbn = u"ISBN"_s,
        .secrecy = u"密级"_s,
        .total = u"总数量"_s,
        .remaining = u"剩余数量"_s,
        .charged = false,
    };
    return k;
}

const QList<const Kind *> &all()
{
    static const QList<const Kind *> kinds { &books(), &periodicals(), &audioVisual() };
    return kinds;
}

const Kind *ofItems(const QString &table)
{
    // The match is exact: 期刊资料 fails on books and returns periodicals on the second pass, while a
    // loan table such as 期刊借阅清单 gives nullptr.
    for (const Kind *k : all()) {
        if (k->items == table)
            return k;
    }
    return nullptr;
}

} // namespace ItemKinds
