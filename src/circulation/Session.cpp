#include "circulation/Session.h"

#include "core/loginDlg.h"

namespace circulation::Session {

QString operatorName()
{
    const Tfrmlogin *f = frmlogin();
    return f ? f->OperatorName : QString();
}

int cardValidYears()
{
    const Tfrmlogin *f = frmlogin();
    return f ? f->CardValidYears : 0;
}

} // namespace circulation::Session
