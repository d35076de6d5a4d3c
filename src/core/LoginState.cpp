/*
 * Decides what the logged-in operator may do and which library switches apply. The single
 * LoginState is shared by reference; its two lookups prefer the values stored there, then the
 * first row of 参数设置, then a built-in default.
 */
#include "core/LoginState.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/KindCondition.h"

using namespace Qt::Literals::StringLiterals;

namespace {
bool rightValue(const QSqlRecord &row, const QString &column)
{
    // A column absent from the record yields an invalid QVariant and so counts as not granted. "
    // TRUE " is granted after trimming and lowering, whereas "2" is not.
    const QVariant v = row.value(column);
    if (v.isNull() || !v.isValid())
        return false;
    // SQLite keeps booleans as 0/1, some old rows as text.
    const QString s = v.toString().trimmed().toLower();
    return s == "1"_L1 || s == "true"_L1 || s == "-1"_L1 || s == "t"_L1;
}

// A missing column and a DbError both come back as an invalid QVariant, which lets callers apply
// their default.
QVariant firstParameter(const QSqlDatabase &db, const QString &column)
{
    try {
        if (!Db::column(db, u"参数设置"_s, column))
            return {};
        return Db::scalar(db, uR"(SELECT %1 FROM "参数设置" LIMIT 1)"_s.arg(Dialect::quote(column)));
    } catch (const DbError &) {
        return {};
    }
}
} // namespace

OperatorRights OperatorRights::fromRecord(const QSqlRecord &row)
{
    OperatorRights r;
    r.systemSettings = rightValue(row, u"系统设置"_s);
    r.systemManagement = rightValue(row, u"系统管理"_s);
    r.basicOperations = rightValue(row, u"基本操作"_s);
    r.systemQuery = rightValue(row, u"系统查询"_s);
    r.statistics = rightValue(row, u"统计分析"_s);
    r.reportPrinting = rightValue(row, u"报表打印"_s);
    return r;
}

OperatorRights OperatorRights::all()
{
    // Positional: a right added to the struct stays false here until it gets its own true.
    return { true, true, true, true, true, true };
}

LoginState &LoginState::instance()
{
    static LoginState state;
    return state;
}

// This also clears ParametersRead, so later lookups query the database again.
void LoginState::reset()
{
    *this = LoginState();
}

int LoginState::oneToOne(const QSqlDatabase &db) const
{
    if (ParametersRead)
        return OneToOne;
    const QVariant v = firstParameter(db, u"一对一"_s);
    return v.isNull() ? 1 : v.toInt();
}

QString LoginState::kindCondition(const QSqlDatabase &db) const
{
    // A blank stored condition falls through to the database even after the switches were read.
    if (ParametersRead && !KindCondition.trimmed().isEmpty())
        return KindCondition;
    const QString stored = firstParameter(db, u"种类条件"_s).toString().trimmed();
    // Lookup before :: skips the data member of the same name and finds the namespace.
    return stored.isEmpty() ? KindCondition::defaultText() : stored;
}
