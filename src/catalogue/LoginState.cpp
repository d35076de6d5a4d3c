#include "catalogue/LoginState.h"

#include "catalogue/KindCondition.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/loginDlg.h"

namespace catalogue {

QString currentOperatorName()
{
    const Tfrmlogin *login = frmlogin();
    return login ? login->OperatorName : QString();
}

int currentOneToOne(const QSqlDatabase &db)
{
    if (const Tfrmlogin *login = frmlogin())
        return login->OneToOne;
    try {
        const QVariant v
            = Db::scalar(db,
                         QStringLiteral("SELECT %1 FROM %2%3")
                             .arg(Dialect::quote(QStringLiteral("一对一")),
                                  Dialect::quote(QStringLiteral("参数设置")), Dialect::limitOffset(1)));
        return v.isNull() ? 1 : v.toInt();
    } catch (const DbError &) {
        return 1;
    }
}

QString currentKindCondition(const QSqlDatabase &db)
{
    if (const Tfrmlogin *login = frmlogin(); login && !login->KindCondition.trimmed().isEmpty())
        return login->KindCondition;
    return readKindCondition(db);
}

} // namespace catalogue
