#pragma once

#include "catalogue/items/ItemRecord.h"

#include <QList>
#include <QString>

// The copy options of the book dialog: how many rows one save stores and
// how the further rows differ from the typed one.
namespace catalogue {

enum class CopyOption {
    None, // one row
    Copies, // "书籍为复本：" n rows alike
    CopyBook, // "复制本书": one row; the dialog then goes on with the same values
    Volumes, // "书籍为卷或集：" n rows, 当前本数 "第1卷" ... "第n卷"
    TwoParts, // "书籍为上、下册录入": 上册, 下册
    ThreeParts, // "书籍为上、中、下册录入": 上册, 中册, 下册
};

struct CopyPlan
{
    QVariantMap first; // overrides of the typed row
    QList<BookStore::ExtraRow> further; // the rows stored beside it
};

// The rows of one save. count: the option's number (2 or more for copies and
// volumes); unitWord: the volume word ("卷", "集"). With increment ("递增")
// each further row takes the next shelf-sequence number after ssh (when ssh
// is a whole number) and its call number classCode/ssh; otherwise ("不变")
// every row keeps ssh and callNumber.
CopyPlan copyPlan(CopyOption option, int count, const QString &unitWord, const QString &classCode,
                  const QString &ssh, const QString &callNumber, bool increment);

// The largest count the dialog accepts.
constexpr int kMaxCopies = 500;

} // namespace catalogue
