#include "core/RegisterCore.h"

#include "core/WindowRegistry.h"
#include "core/loginDlg.h"

namespace core {

void registerAll()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(QStringLiteral("frmlogin"), [] { return new Tfrmlogin; }, true);
}

} // namespace core
