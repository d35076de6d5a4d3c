#include "circulation/Session.h"

#include "core/WindowRegistry.h"
#include "core/loginDlg.h"

namespace circulation::Session {

namespace {
const Tfrmlogin *login()
{
    return qobject_cast<const Tfrmlogin *>(WindowRegistry::instance().existing(QStringLiteral("frmlogin")));
}
} // namespace

QString operatorName()
{
    const Tfrmlogin *f = login();
    return f ? f->OperatorName : QString();
}

} // namespace circulation::Session
