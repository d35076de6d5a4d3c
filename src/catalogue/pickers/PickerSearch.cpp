/*
 * Builds the SQL that the searching pickers run, without running it. A definition names the table,
 * its number column and the searchable fields; pickerFirstRows turns it into a limited listing and
 * pickerSearch into a filtered one. Both hand back the text together with its bind values, for the
 * caller to execute. Table and column names are quoted into the text, because a placeholder cannot
 * stand for a name, while the typed value travels as a bind.
 */
#include "catalogue/pickers/PickerSearch.h"

#include "core/Db.h"

namespace catalogue {

namespace {
// Decodes narrow literals as UTF-8, so the compiler must emit them as UTF-8 or the field names
// would match no column.
QStringList fromUtf8(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out.append(QString::fromUtf8(n));
    return out;
}

QString orderedSelect(const PickerDefinition &pickerDef)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2")
        .arg(Dialect::quote(pickerDef.table), Dialect::quote(pickerDef.numberColumn));
}
} // namespace

PickerDefinition bookPickerDefinition()
{
    return { QStringLiteral("书籍资料"), QStringLiteral("书籍编号"),
             fromUtf8({ "书籍编号", "书籍名称", "拼音", "标准ISBN", "作者信息", "中图分类", "分类名称",
                        "出版社名", "出版地点", "出版日期", "存放位置", "书籍开本", "所属语种", "配送物品",
                        "书籍版次", "所属丛书", "印刷版面", "内容简介", "备注信息" }) };
}

PickerDefinition periodicalPickerDefinition()
{
    return { QStringLiteral("期刊资料"), QStringLiteral("期刊编号"),
             fromUtf8({ "期刊编号", "期刊名称", "拼音", "标准ISSN", "主编信息", "中图分类", "分类名称",
                        "出版社名", "出版地点", "期刊刊次", "存放位置", "期刊开本", "所属语种", "配送物品",
                        "期刊刊期", "总刊次数", "备注信息" }) };
}

QStringList pickerOperators()
{
    return { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("模糊匹配") };
}

PickerQuery pickerFirstRows(const PickerDefinition &pickerDef)
{
    return { orderedSelect(pickerDef) + Dialect::limitOffset(kPickerFirstRows), {} };
}

std::optional<PickerQuery> pickerSearch(const QSqlDatabase &db, const PickerDefinition &pickerDef,
                                        const QString &field, const QString &op, const QString &value)
{
    const QString v = value.trimmed();
    // The trim comes first, so a value of blanks alone also yields no query.
    if (v.isEmpty() || !pickerDef.fields.contains(field))
        return std::nullopt;
    const std::optional<QString> column = Db::column(db, pickerDef.table, field);
    if (!column)
        return std::nullopt;
    // Every column is compared as text, as the operator typed it.
    const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(Dialect::quote(*column));
    const Dialect d = Dialect::of(db);
    QString condition;
    QVariant bound = v;
    if (op == QLatin1String("="))
        condition = d.equalsIgnoreCase(text);
    else if (op == QLatin1String("<>"))
        condition = QStringLiteral("NOT (%1)").arg(d.equalsIgnoreCase(text));
    else if (op == QStringLiteral("模糊匹配")) {
        condition = d.likeIgnoreCase(text);
        // Typing 红楼 binds "%红楼%", a match anywhere in the text. The escape runs before the
        // wildcards are added, so that it cannot touch them.
        bound = QLatin1Char('%') + likeEscape(v) + QLatin1Char('%');
    } else
        return std::nullopt;
    // The three-argument arg() fills all places in one pass, so a "%1" inside a name or the
    // condition is not expanded again.
    return PickerQuery { QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                             .arg(Dialect::quote(pickerDef.table), condition,
                                  Dialect::quote(pickerDef.numberColumn)),
                         { bound } };
}

} // namespace catalogue
