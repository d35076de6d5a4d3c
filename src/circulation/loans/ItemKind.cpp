/*
 * Builds the two constant descriptors, one for books and one for periodicals, that the loan code
 * takes its tables, columns and wording from. Each function copies the core kind into an ItemKind,
 * then adds the reader rules, the refusal texts and the deposit note. The object is made on the
 * first call and later calls return the same one, so a pointer to it, as LendingCommit keeps,
 * stays valid while the program runs.
 */
#include "circulation/loans/ItemKind.h"

#include "circulation/money/Deposits.h"

namespace circulation {

const ItemKind &ItemKind::books()
{
    static const ItemKind k = [] {
        ItemKind b { ItemKinds::books() };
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
        ItemKind p { ItemKinds::periodicals() };
        // Both flags default to true, which is what books keep. Cleared here, they make Lending
        // skip the reservation look-up and delete, and compare a title with the whole text.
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
