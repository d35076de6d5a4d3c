#include "circulation/loans/ItemKind.h"

#include "circulation/money/Deposits.h"

namespace circulation {

const ItemKind &ItemKind::books()
{
    static const ItemKind k = [] {
        ItemKind b;
        b.items = QStringLiteral("书籍资料");
        b.loans = QStringLiteral("书籍借阅清单");
        b.returns = QStringLiteral("书籍归还清单");
        b.itemKey = QStringLiteral("书籍索引");
        b.number = QStringLiteral("书籍编号");
        b.title = QStringLiteral("书籍名称");
        b.copyNo = QStringLiteral("当前本数");
        b.price = QStringLiteral("书籍价格");
        b.secrecy = QStringLiteral("密级");
        b.isbn = QStringLiteral("标准ISBN");
        b.rules = &ReaderTypes::bookRules;
        b.noun = QStringLiteral("书籍");
        b.numberNotFound = QStringLiteral("没有找到该书籍编号！");
        b.notFound = QStringLiteral("没有找到该书籍！");
        b.alreadyPending = QStringLiteral("此书已经在借阅列表中！");
        b.notInLibrary = QStringLiteral("此书不在馆内或者不允许借出！");
        b.noCopyLeft = QStringLiteral("此书馆内剩余不足！");
        b.notLent = QStringLiteral("此书还没有借出！");
        b.noLoansToReturn = QStringLiteral("该读者没有借阅图书！");
        b.depositNote = Deposits::bookRentNote();
        return b;
    }();
    return k;
}

const ItemKind &ItemKind::periodicals()
{
    static const ItemKind k = [] {
        ItemKind p;
        p.items = QStringLiteral("期刊资料");
        p.loans = QStringLiteral("期刊借阅清单");
        p.returns = QStringLiteral("期刊归还清单");
        p.itemKey = QStringLiteral("期刊索引");
        p.number = QStringLiteral("期刊编号");
        p.title = QStringLiteral("期刊名称");
        p.price = QStringLiteral("期刊价格");
        p.isbn = QStringLiteral("标准ISSN");
        p.reservations = false;
        p.partialMatch = false;
        p.rules = &ReaderTypes::periodicalRules;
        p.noun = QStringLiteral("期刊");
        p.numberNotFound = QStringLiteral("没有找到该期刊编号！");
        p.notFound = QStringLiteral("没有找到该期刊！");
        p.alreadyPending = QStringLiteral("此期刊已经在借阅列表中！");
        p.notInLibrary = QStringLiteral("此期刊不在馆内！");
        p.noCopyLeft = QStringLiteral("此期刊馆内剩余不足！");
        p.notLent = QStringLiteral("此期刊还没有借出！");
        p.noLoansToReturn = QStringLiteral("该读者没有借阅期刊！");
        p.depositNote = Deposits::periodicalRentNote();
        return p;
    }();
    return k;
}

} // namespace circulation
