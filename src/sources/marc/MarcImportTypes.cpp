/*
 * Supplies the two fixed profiles that tell the book import from the periodical import, and turns
 * an import's counts and errors into the closing text for the user.
 */
#include "sources/marc/MarcImportTypes.h"

namespace sources {

const MarcImportProfile &MarcImportProfile::of(MarcImportKind kind)
{
    static const MarcImportProfile books { QStringLiteral("marc"),         QStringLiteral("图书字段"),
                                           catalogue::NumberKind::Book,    QStringLiteral("书籍编号"),
                                           QStringLiteral("书籍价格"),     QStringLiteral("藏书总量"),
                                           QStringLiteral("书籍自动编号"), true };
    static const MarcImportProfile periodicals {
        QStringLiteral("marcqk"),          QStringLiteral("期刊字段"),
        catalogue::NumberKind::Periodical, QStringLiteral("期刊编号"),
        QStringLiteral("期刊价格"),        QStringLiteral("馆藏总量"),
        QStringLiteral("期刊自动编号"),    false
    };
    return kind == MarcImportKind::Books ? books : periodicals;
}

QString MarcImportResult::message() const
{
    // Tested first, because failed() may be 0 in a stopped run too, which would then read as a
    // success. stopError is filled in last, so a %1 inside it is not taken for a placeholder.
    if (stopped())
        return QStringLiteral("导入数据中断！已导入%1条记录，%2条记录导入失败，其余记录没有导入。\n%3")
            .arg(stored)
            .arg(failed())
            .arg(stopError);
    if (failed() == 0)
        return QStringLiteral("导入数据成功！共导入%1条记录。").arg(stored);
    QString text
        = QStringLiteral("导入数据完成：成功导入%1条记录，%2条记录导入失败！").arg(stored).arg(failed());
    // Already part of failed(): with 1 refused and 2 unreadable, the line above says 3 and this
    // one 2.
    if (unreadable > 0)
        text += QStringLiteral("\n其中%1条Marc数据无法读取。").arg(unreadable);
    if (!firstError.isEmpty())
        text += QStringLiteral("\n%1").arg(firstError);
    return text;
}

} // namespace sources
