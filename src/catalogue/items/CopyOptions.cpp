/*
 * Turns a copy option into the rows of one save: overrides for the typed row and a list of further
 * rows. The option first fixes the number of rows and their volume names, then one loop fills the
 * further rows with those names and their shelf numbers. Nothing is stored here.
 */
#include "catalogue/items/CopyOptions.h"

#include "catalogue/numbering/ShelfNumber.h"

namespace catalogue {

CopyPlan copyPlan(CopyOption option, int count, const QString &unitWord, const QString &classCode,
                  const QString &ssh, const QString &callNumberText, bool increment)
{
    QStringList volumes; // 当前本数 of every row; empty: the typed value stays
    int rows = 1;
    switch (option) {
    case CopyOption::None:
    case CopyOption::CopyBook:
        break;
    case CopyOption::Copies:
        rows = count;
        break;
    case CopyOption::Volumes:
        rows = count;
        // Counts from 1 because the number is part of the name: count 3 with 卷 gives 第1卷, 第2卷,
        // 第3卷.
        for (int i = 1; i <= count; ++i)
            volumes.append(QStringLiteral("第%1%2").arg(i).arg(unitWord.trimmed()));
        break;
    case CopyOption::TwoParts:
        volumes = { QStringLiteral("上册"), QStringLiteral("下册") };
        rows = 2;
        break;
    case CopyOption::ThreeParts:
        volumes = { QStringLiteral("上册"), QStringLiteral("中册"), QStringLiteral("下册") };
        rows = 3;
        break;
    }
    bool numeric = false;
    // Empty or non-numeric text leaves numeric false, and the rows then keep ssh even when
    // increment is set.
    const qint64 base = ssh.trimmed().toLongLong(&numeric);

    CopyPlan plan;
    if (!volumes.isEmpty())
        plan.first.insert(QStringLiteral("当前本数"), volumes.first());
    // Starts at 1 because row 0 is the typed one. TwoParts with ssh "12" and increment gives 上册
    // for the typed row and one further row, 下册 with 种次号 13.
    for (int i = 1; i < rows; ++i) {
        BookStore::ExtraRow row;
        if (!volumes.isEmpty())
            row.values.insert(QStringLiteral("当前本数"), volumes.at(i));
        if (increment && numeric) {
            const QString next = QString::number(base + i);
            row.values.insert(QStringLiteral("种次号"), next);
            row.values.insert(QStringLiteral("索书号"), callNumber(classCode, next));
        } else {
            row.values.insert(QStringLiteral("种次号"), ssh);
            row.values.insert(QStringLiteral("索书号"), callNumberText);
        }
        plan.further.append(row);
    }
    return plan;
}

} // namespace catalogue
