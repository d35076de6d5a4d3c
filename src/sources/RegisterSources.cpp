#include "sources/RegisterSources.h"

#include "core/WindowRegistry.h"
#include "sources/MarcRecord.h"
#include "sources/SelWebBookDlg.h"

namespace sources {

void registerAll()
{
    TMarc::LoadVerifierTables();
    WindowRegistry::instance().addWindow(
        QStringLiteral("frmSelWebBook"), [] { return new TfrmSelWebBook; }, true);
}

} // namespace sources
