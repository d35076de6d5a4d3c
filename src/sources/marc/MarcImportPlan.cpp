/*
 * Settles what an import will write before the first row goes in: it looks up the target table's
 * columns, gives each written column a source for its value and builds the insert statement from
 * the result. The steps share one plan and build on each other, so the column list comes first,
 * then the cell positions, then the assignments, and the SQL after them. A step that finds an
 * obstacle throws, and the public entry point turns that into a refusal text and an empty result,
 * so a caller never receives half a plan.
 */
#include "sources/marc/MarcImportPlan.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SchemaModel.h"

#include <QHash>

namespace sources {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Decides how an empty cell is stored: as an empty string in these two types, as NULL in a column
// of another type.
bool takesText(Schema::Type type)
{
    return type == Schema::Type::Text || type == Schema::Type::Memo;
}

// Why the import must not start.
struct Refusal
{
    QString why;
};

// Fills a plan step by step; each step throws Refusal or DbError.
class PlanMaker
{
public:
    PlanMaker(const QSqlDatabase &db, const MarcImportProfile &profile, MarcTarget target,
              const QList<MarcMapping> &mapping, const MarcImportOptions &options)
        : m_db(db), m_profile(profile), m_target(target), m_mapping(mapping), m_options(options)
    { }

    // A later assignment replaces an earlier one, so the order of the calls is a ranking: a mapped
    // column overrides a fixed item value such as 在馆状态, and a computed 索书号 overrides a mapped one.
    MarcImportPlan make()
    {
        m_plan.table = MarcImportPlan::tableOf(m_target);
        readTable();
        findCells();
        if (m_plan.numbered)
            assignItemColumns();
        assignMappedColumns();
        assign(m_profile.priceColumn, MarcValue::Price);
        assignShelfColumns();
        makeInsert();
        // Must follow makeInsert(): it looks up positions in the finished assignments and may
        // append to the finished SQL.
        if (m_plan.shelfNumbers)
            readTitleGrouping();
        return m_plan;
    }

private:
    void readTable()
    {
        m_columns = Db::columns(m_db, m_plan.table);
        if (m_columns.isEmpty())
            throw Refusal { QStringLiteral("数据库中没有【%1】表！").arg(m_plan.table) };
        if (const Schema::Table *model = Schema::findTable(Schema::Database::Main, m_plan.table)) {
            for (const Schema::Column &c : model->columns)
                m_types.insert(c.name, c.type);
        }
    }

    // The index of a mapping row doubles as the index of its cell in a preview row; -1 means no
    // row targets the column.
    int firstTarget(const QString &column) const
    {
        for (int i = 0; i < m_mapping.size(); ++i) {
            if (sameName(m_mapping[i].target, column))
                return i;
        }
        return -1;
    }

    void findCells()
    {
        m_plan.numbered = m_target != MarcTarget::PreCatalogue;
        m_plan.manual = m_plan.numbered && !m_options.autoNumber;
        m_plan.numberCell = firstTarget(m_profile.numberColumn);
        m_plan.priceCell = firstTarget(m_profile.priceColumn);
        m_plan.classCell = firstTarget(QStringLiteral("中图分类"));
        m_plan.shelfCell = firstTarget(QStringLiteral("种次号"));
        // Only manual numbering depends on a mapped cell. A missing price cell leads to "0", and a
        // missing class cell turns shelf numbering off.
        if (m_plan.manual && m_plan.numberCell < 0)
            throw Refusal { QStringLiteral("系统没有检测到【%1】字段，请选择 %2！")
                                .arg(m_profile.numberColumn, m_profile.autoNumberCaption) };
    }

    // The later assignment of a column wins, as a field set twice.
    void assign(const QString &name, MarcValue source, const QVariant &constant = {}, int cell = -1)
    {
        // Keeps the table's own spelling, so that later comparisons of assigned columns can be
        // exact.
        QString column;
        for (const QString &c : m_columns) {
            if (sameName(c, name))
                column = c;
        }
        if (column.isEmpty())
            throw Refusal { QStringLiteral("导入数据库字段【%1】在【%2】中不存在，没有导入任何数据！")
                                .arg(name, m_plan.table) };
        const Schema::Type type = m_types.value(column, Schema::Type::Text);
        // The name is tested too, because a column the schema model doesn't list counts as Text
        // here.
        if (type == Schema::Type::AutoKey || sameName(column, QStringLiteral("ID")))
            throw Refusal { QStringLiteral("导入数据库字段【%1】是自动编号，不能导入数据！").arg(name) };
        const MarcAssignment a { column, source, constant, cell, !takesText(type) };
        // Replacing in place keeps each column in the insert once. For example, 在馆状态 starts as a
        // constant; if mapping row 4 targets it, the same entry becomes a Cell with cell 4.
        for (MarcAssignment &existing : m_plan.assignments) {
            if (existing.column == column) {
                existing = a;
                return;
            }
        }
        m_plan.assignments.append(a);
    }

    void assignItemColumns()
    {
        assign(m_profile.numberColumn, MarcValue::Number);
        assign(QStringLiteral("入库时间"), MarcValue::Today);
        assign(QStringLiteral("在馆状态"), MarcValue::Constant, QStringLiteral("在馆"));
        assign(m_profile.totalColumn, MarcValue::Constant, 1);
        assign(QStringLiteral("馆内剩余"), MarcValue::Constant, 1);
    }

    void assignMappedColumns()
    {
        // Rows without a target are skipped but still counted, which keeps i in step with the
        // cells. Price and number are left out because their values don't come straight from the
        // cell; without numbering, a mapped number column is not written.
        for (int i = 0; i < m_mapping.size(); ++i) {
            const QString &column = m_mapping[i].target;
            if (!column.isEmpty() && !sameName(column, m_profile.priceColumn)
                && !sameName(column, m_profile.numberColumn))
                assign(column, MarcValue::Cell, {}, i);
        }
    }

    void assignShelfColumns()
    {
        if (!m_profile.shelfNumbers || m_target != MarcTarget::Books || m_plan.classCell < 0)
            return;
        // Computed shelf numbers take precedence over a mapped 种次号. With neither, 索书号 stays as
        // mapped, if at all.
        if (m_options.shelfNumbers) {
            m_plan.shelfNumbers = true;
            assign(QStringLiteral("种次号"), MarcValue::ShelfNumber);
            assign(QStringLiteral("索书号"), MarcValue::CallNumberFromShelf);
        } else if (m_plan.shelfCell >= 0) {
            assign(QStringLiteral("索书号"), MarcValue::CallNumberFromCell);
        }
    }

    void makeInsert()
    {
        QStringList names;
        QStringList marks;
        // Names and placeholders follow the order of the assignments, and the values must be bound
        // in that same order.
        for (const MarcAssignment &a : std::as_const(m_plan.assignments)) {
            names.append(Dialect::quote(a.column));
            marks.append(QStringLiteral("?"));
        }
        m_plan.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(Dialect::quote(m_plan.table), names.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", ")));
    }

    // The grouping of the settings row over the books' columns read above: a
    // read that fails stops the import, it never numbers by a guess.
    void readTitleGrouping()
    {
        m_plan.kind = catalogue::kindColumns(m_columns, catalogue::readKindCondition(m_db));
        // Builds a list parallel to the title columns, with -1 where the import doesn't write the
        // column. One assigned column that takes no text is enough to clear kindFromValues, since
        // the database may store "07" as 7.
        for (const QString &column : std::as_const(m_plan.kind.columns)) {
            int at = -1;
            for (int i = 0; i < m_plan.assignments.size(); ++i) {
                if (m_plan.assignments[i].column == column)
                    at = i;
            }
            m_plan.kindAssignments.append(at);
            if (at >= 0 && m_plan.assignments[at].nullWhenEmpty)
                m_plan.kindFromValues = false;
        }
        // Asked only now, because the answer depends on the flag the loop has just settled.
        if (m_plan.returnsTitles())
            m_plan.sql += QStringLiteral(" RETURNING ") + m_plan.kind.groupBy;
    }

    QSqlDatabase m_db;
    const MarcImportProfile &m_profile;
    MarcTarget m_target;
    // Held by reference, like the profile and the options, so the caller's objects must outlive
    // this one.
    const QList<MarcMapping> &m_mapping;
    const MarcImportOptions &m_options;
    QStringList m_columns;
    QHash<QString, Schema::Type> m_types;
    MarcImportPlan m_plan;
};

} // namespace

// Writes *refusal only on failure, so the pointer must be valid and the text means something only
// when the result is empty.
std::optional<MarcImportPlan> MarcImportPlan::make(const QSqlDatabase &db, const MarcImportProfile &profile,
                                                   MarcTarget target, const QList<MarcMapping> &mapping,
                                                   const MarcImportOptions &options, QString *refusal)
{
    try {
        return PlanMaker(db, profile, target, mapping, options).make();
    } catch (const Refusal &r) {
        *refusal = r.why;
    } catch (const DbError &e) {
        *refusal = e.message();
    }
    return std::nullopt;
}

QString MarcImportPlan::tableOf(MarcTarget target)
{
    switch (target) {
    case MarcTarget::Books:
        return QStringLiteral("书籍资料");
    case MarcTarget::PreCatalogue:
        return QStringLiteral("书籍预编");
    case MarcTarget::Periodicals:
        return QStringLiteral("期刊资料");
    }
    return {};
}

} // namespace sources
