/*
 * Builds the list of fields that conditions may name, each with the kind that decides its
 * operators and literals. The fields come either from the declared column types of whole tables or
 * from fixed name lists checked against one table. Both ways fill the catalog once, and afterwards
 * a field is known by its index in it. The lookups by name work on that list, and textName() uses
 * them to decide when a field needs its table in front.
 */
#include "core/find/FieldCatalog.h"

#include "core/Db.h"
#include "core/Dialect.h"

#include <QRegularExpression>

namespace {

// Matches by substring, so sizes and longer type names need no entries of their own: "bigint" and
// "numeric(10,2)" are numbers, "timestamp" is a date. A type that matches nothing, such as
// "varchar(20)" or an empty one, counts as text.
FieldKind kindOfType(QString type)
{
    type = type.trimmed().toLower();
    static const QStringList numbers { QStringLiteral("int"),     QStringLiteral("numeric"),
                                       QStringLiteral("decimal"), QStringLiteral("real"),
                                       QStringLiteral("double"),  QStringLiteral("float"),
                                       QStringLiteral("money"),   QStringLiteral("serial"),
                                       QStringLiteral("number") };
    static const QStringList dates { QStringLiteral("date"), QStringLiteral("time") };
    static const QStringList others { QStringLiteral("bool"), QStringLiteral("blob"), QStringLiteral("bytea"),
                                      QStringLiteral("binary") };
    for (const QString &o : others) {
        if (type.contains(o))
            return FieldKind::Other;
    }
    for (const QString &d : dates) {
        if (type.contains(d))
            return FieldKind::Date;
    }
    for (const QString &n : numbers) {
        if (type.contains(n))
            return FieldKind::Number;
    }
    return FieldKind::Text;
}

// Tells whether a name can stand unquoted in a condition text. isLetter() covers Unicode, so
// Chinese names pass, while "2nd" fails on its first character. The words and, or and like are
// refused in any case because the grammar uses them itself.
bool plainName(const QString &name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    const QString lower = name.toLower();
    return lower != QLatin1String("and") && lower != QLatin1String("or") && lower != QLatin1String("like");
}

} // namespace

QVector<FieldInfo> columnKinds(const QSqlDatabase &db, const QString &table)
{
    QVector<FieldInfo> out;
    if (Dialect::of(db).isSqlite()) {
        QSqlQuery q = Db::exec(db, QStringLiteral("PRAGMA table_info(%1)").arg(Dialect::quote(table)));
        while (q.next())
            out.append({ table, q.value(1).toString(), kindOfType(q.value(2).toString()) });
    } else {
        QSqlQuery q = Db::exec(db,
                               QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                              "WHERE table_schema = current_schema() AND table_name = ? "
                                              "ORDER BY ordinal_position"),
                               { table });
        while (q.next())
            out.append({ table, q.value(0).toString(), kindOfType(q.value(1).toString()) });
    }
    return out;
}

QStringList FieldCatalog::excludedNames()
{
    return { QStringLiteral("ID"),        QStringLiteral("id"),       QStringLiteral("密码"),
             QStringLiteral("选中"),      QStringLiteral("电子照片"), QStringLiteral("图片"),
             QStringLiteral("大图片"),    QStringLiteral("照片"),     QStringLiteral("image"),
             QStringLiteral("bookimage"), QStringLiteral("qkimage") };
}

// For "A,B" the fields of B come before those of A, while tables() still gives A, B. The exclusion
// compares exactly, which is why both "ID" and "id" are on its list.
FieldCatalog FieldCatalog::fromTables(const QSqlDatabase &db, const QString &tableNames)
{
    FieldCatalog c;
    for (const QString &t : tableNames.split(QLatin1Char(','), Qt::SkipEmptyParts))
        c.m_tables.append(t.trimmed());
    const QStringList excluded = excludedNames();
    for (int i = int(c.m_tables.size()) - 1; i >= 0; --i) {
        const QString &table = c.m_tables.at(i);
        if (!Db::tableExists(db, table))
            throw DbError(QStringLiteral("表【%1】不存在").arg(table));
        for (const FieldInfo &f : columnKinds(db, table)) {
            if (!excluded.contains(f.name))
                c.m_fields.append(f);
        }
    }
    return c;
}

// The kind comes from the list a name stands in, not from the column's declared type. Indexes run
// through text, then number, then date fields.
FieldCatalog FieldCatalog::fromLists(const QSqlDatabase &db, const QString &table, const QStringList &text,
                                     const QStringList &number, const QStringList &date)
{
    FieldCatalog c;
    c.m_tables = { table };
    const QStringList real = Db::columns(db, table);
    auto add = [&](const QStringList &names, FieldKind kind) {
        for (const QString &n : names) {
            const QString name = n.trimmed();
            if (real.contains(name))
                c.m_fields.append({ table, name, kind });
        }
    };
    add(text, FieldKind::Text);
    add(number, FieldKind::Number);
    add(date, FieldKind::Date);
    return c;
}

QVector<int> FieldCatalog::named(const QString &name) const
{
    QVector<int> out;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name == name)
            out.append(i);
    }
    return out;
}

int FieldCatalog::find(const QString &table, const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name == name && m_fields.at(i).table == table)
            return i;
    }
    return -1;
}

// The index must be valid, since at() does not accept others. Table and field are quoted
// separately, so the point stays outside the quotes and only the part that needs quoting gets it.
QString FieldCatalog::textName(int i) const
{
    const FieldInfo &f = m_fields.at(i);
    auto part = [](const QString &n) { return plainName(n) ? n : Dialect::quote(n); };
    if (named(f.name).size() > 1)
        return part(f.table) + QLatin1Char('.') + part(f.name);
    return part(f.name);
}
