#pragma once

#include "sources/excel/ExcelSheet.h"

#include <QString>

// The module "excel": one reader per workbook format, each filling the
// sheet from A1 to the last row and column that hold a value.
namespace sources {

// What one sheet may hold before it is refused.
constexpr qint64 kMaxCells = 20'000'000;
constexpr int kMaxColumns = 16384;

QString excelTooLarge();
// A number cell as text: whole numbers without a fraction, others with up to
// 15 significant digits.
QString excelNumberText(double value);

bool readXls(const QString &fileName, ExcelSheet *sheet, QString *error); // ExcelXls.cpp, freexl
bool readXlsx(const QString &fileName, ExcelSheet *sheet, QString *error); // ExcelXlsx.cpp, orcus

} // namespace sources
