#pragma once

#include "sources/marc/MarcImportWindow.h"

namespace sources {

// "导入期刊Marc数据": ISO 2709 periodical records into the periodicals through
// the "marcqk" rows. Made on first use and kept for the run.
class TfrmDrMarcQk : public MarcImportWindow
{
    Q_OBJECT

public:
    explicit TfrmDrMarcQk(QWidget *parent = nullptr, const QSqlDatabase &db = {});
};

} // namespace sources
