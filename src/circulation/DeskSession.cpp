#include "circulation/DeskSession.h"

#include "core/WindowRegistry.h"
#include "core/loginDlg.h"

namespace circulation::Session {

namespace {
const Tfrmlogin *login()
{
    return qobject_cast<const Tfrmlogin *>(WindowRegistry::instance().existing(QStringLiteral("frmlogin")));
}
} // namespace

int oneToOne()
{
    const Tfrmlogin *f = login();
    return f ? f->OneToOne : 1;
}

int returnMode()
{
    const Tfrmlogin *f = login();
    return f ? f->ReturnMode : 1;
}

} // namespace circulation::Session
