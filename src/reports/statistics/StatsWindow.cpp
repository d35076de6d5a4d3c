#include "reports/statistics/StatsWindow.h"

#include "core/Clock.h"
#include "core/Tdm.h"

#include <QLineEdit>

namespace reports {

QSqlDatabase statsDb(const QSqlDatabase &given)
{
    if (given.isValid() || !Tdm::exists())
        return given;
    return Tdm::instance().ADOConnection1();
}

QString todayText()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

QLineEdit *valueEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setText(QStringLiteral("0"));
    return e;
}

} // namespace reports
