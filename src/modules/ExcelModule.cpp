// The spreadsheet readers, a module of their own (platform/Module.h).
#include "modules/ExcelFormats.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace sources {

QString excelTooLarge()
{
    return QStringLiteral("Excel文件太大，无法导入！");
}

QString excelNumberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

} // namespace sources

extern "C" Q_DECL_EXPORT bool tsg_readExcelSheet(const QString &fileName, sources::ExcelSheet *sheet,
                                                 QString *error)
{
    if (!QFileInfo(fileName).isFile()) {
        *error = QStringLiteral("无法打开Excel文件：%1").arg(fileName);
        return false;
    }
    QFile probe(fileName);
    QByteArray head;
    if (probe.open(QIODevice::ReadOnly))
        head = probe.read(4);
    // By content, not by name: a zip is .xlsx, anything else goes to freexl.
    if (head.startsWith("PK"))
        return sources::readXlsx(fileName, sheet, error);
    return sources::readXls(fileName, sheet, error);
}
