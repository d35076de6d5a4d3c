#pragma once

#include "sources/marc/MarcImportWindow.h"

namespace sources {

// "导入图书marc数据": ISO 2709 book records into the books or the pre-catalogue
// through the "marc" rows. Made on first use and kept for the run.
class TfrmDrMarc : public MarcImportWindow
{
    Q_OBJECT

public:
    explicit TfrmDrMarc(QWidget *parent = nullptr, const QSqlDatabase &db = {});
};

} // namespace sources
