/*
 * Forwards the read to tsg_readExcelSheet, looked up in the module "excel"; when the lookup gives
 * null, the result is false.
 */
#include "sources/excel/ExcelSheet.h"

#include "platform/Module.h"

namespace sources {

bool readExcelSheet(const QString &fileName, ExcelSheet *sheet, QString *error)
{
    using Read = bool(const QString &, ExcelSheet *, QString *);
    auto *read = platform::moduleFunction<Read>(QStringLiteral("excel"), "tsg_readExcelSheet", error);
    return read && read(fileName, sheet, error);
}

} // namespace sources
