#include "reports/BookRankingPass.h"

#include "core/Dialect.h"
#include "core/SqliteRead.h"
#include "core/TitleIndex.h"
#include "reports/DayRange.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace reports {

namespace {

using Type = Db::SqliteRead::Type;

QString q(const QString &name)
{
    return Dialect::quote(name);
}

// A title column's value as SQLite holds it. The columns are TEXT: a
// number stored there becomes text, so a value is NULL, text or a blob.
struct Value
{
    Type type = Type::Null;
    std::string bytes;

    QByteArrayView view() const { return QByteArrayView(bytes.data(), qsizetype(bytes.size())); }
};

// SQLite's BINARY comparison, which its GROUP BY and ORDER BY make here:
// NULL first, then text, then blobs; bytes unsigned, a prefix first.
int compare(const Value &a, const Value &b)
{
    if (a.type != b.type)
        return int(a.type) < int(b.type) ? -1 : 1; // the enum's order: Null, numbers, Text, Blob
    if (a.type == Type::Null)
        return 0;
    return a.bytes.compare(b.bytes); // as unsigned chars, then the shorter first
}

struct Group
{
    bool summed = false; // false while every counter is NULL: sum() is NULL
    qint64 sum = 0;
    std::vector<Value> key; // in the title index's column order
    std::vector<std::pair<qint64, qint64>> rows; // ID, its returns in the period
};

// The best n groups met so far, in a heap whose top is the one that ranks
// last among them.
class Top
{
public:
    Top(int n, std::vector<int> order) : m_n(n), m_order(std::move(order)) { }

    // As ORDER BY the sum DESC NULLS LAST, then the columns in the ranking's
    // order; no two groups compare equal.
    bool before(const Group &a, const Group &b) const
    {
        if (a.summed != b.summed)
            return a.summed;
        if (a.sum != b.sum)
            return a.sum > b.sum;
        for (int c : m_order) {
            if (const int d = compare(a.key[size_t(c)], b.key[size_t(c)]))
                return d < 0;
        }
        return false;
    }

    void offer(const Group &g)
    {
        const auto cmp = [this](const Group &a, const Group &b) { return before(a, b); };
        if (m_heap.size() < size_t(m_n)) {
            m_heap.push_back(g);
            std::push_heap(m_heap.begin(), m_heap.end(), cmp);
        } else if (before(g, m_heap.front())) {
            std::pop_heap(m_heap.begin(), m_heap.end(), cmp);
            m_heap.back() = g; // reuses the dropped group's buffers
            std::push_heap(m_heap.begin(), m_heap.end(), cmp);
        }
    }

    const std::vector<Group> &groups() const { return m_heap; }

private:
    int m_n;
    std::vector<int> m_order;
    std::vector<Group> m_heap;
};

// The first of the row's key columns that differs from the key, as GROUP BY
// tells values apart; the key's size when none does.
size_t firstDifference(const Db::SqliteRead &r, const std::vector<Value> &key)
{
    for (size_t c = 0; c < key.size(); ++c) {
        const Type t = r.type(int(c));
        if (t != key[c].type || (t != Type::Null && r.bytes(int(c)) != key[c].view()))
            return c;
    }
    return key.size();
}

// False for a number, which a TEXT column does not hold and the pass does
// not compare as SQLite would.
bool keep(Value &v, const Db::SqliteRead &r, int c)
{
    v.type = r.type(c);
    if (v.type == Type::Integer || v.type == Type::Real)
        return false;
    const QByteArrayView b = r.bytes(c);
    v.bytes.assign(b.data(), size_t(b.size()));
    return true;
}

} // namespace

std::optional<QString> topBookRows(const QSqlDatabase &db, const QStringList &columns, int n,
                                   const std::optional<std::pair<QDate, QDate>> &period)
{
    const QStringList &keys = TitleIndex::columns(); // SQLite's covering index begins with them too
    std::vector<int> order;
    for (const QString &c : columns)
        order.push_back(int(keys.indexOf(c)));

    // The period's returns per item, from the index on (归还日期, item,
    // reader). Only a whole number meets an ID: the INTEGER column keeps
    // any other value as text or a fraction.
    std::unordered_map<qint64, qint64> returns;
    if (period) {
        const std::unique_ptr<Db::SqliteRead> r
            = Db::SqliteRead::open(db,
                                   QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                       .arg(q(QStringLiteral("书籍索引")), q(QStringLiteral("书籍归还清单")),
                                            dayRange(q(QStringLiteral("归还日期")))),
                                   dayBinds(db, period->first, period->second));
        if (!r)
            return std::nullopt;
        while (r->next()) {
            if (r->type(0) == Type::Integer)
                ++returns[r->integer(0)];
        }
    }

    QStringList quoted;
    for (const QString &k : keys)
        quoted << q(k);
    const QString keyList = quoted.join(QStringLiteral(", "));
    const std::unique_ptr<Db::SqliteRead> read
        = Db::SqliteRead::open(db,
                               QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
                                   .arg(keyList, q(QStringLiteral("借出次数")), q(QStringLiteral("ID")),
                                        q(QStringLiteral("书籍资料"))));
    if (!read)
        return std::nullopt;
    const int counter = int(keys.size());
    Top top(n, order);
    Group current;
    current.key.resize(keys.size());
    bool started = false;
    while (read->next()) {
        const qint64 id = read->integer(counter + 1);
        qint64 value = 0;
        bool summed = true;
        if (period) {
            // A copy without returns is in no group of the period's
            // ranking; the next copy of its title still follows the last
            // counted one, as the index keeps equal titles together.
            const auto at = returns.find(id);
            if (at == returns.end())
                continue;
            value = at->second;
        } else {
            const Type t = read->type(counter);
            if (t == Type::Integer)
                value = read->integer(counter);
            else if (t == Type::Null)
                summed = false;
            else
                return std::nullopt; // sum() of text or fractions is the database's to make
        }
        const size_t from = started ? firstDifference(*read, current.key) : 0;
        if (from < current.key.size()) {
            if (started)
                top.offer(current);
            for (size_t c = from; c < current.key.size(); ++c) {
                if (!keep(current.key[c], *read, int(c)))
                    return std::nullopt;
            }
            current.summed = false;
            current.sum = 0;
            current.rows.clear();
            started = true;
        }
        if (summed) {
            // SQLite fails the query on an overflowing sum: it is the one to say so.
            if (__builtin_add_overflow(current.sum, value, &current.sum))
                return std::nullopt;
            current.summed = true;
        }
        current.rows.emplace_back(id, value);
    }
    if (started)
        top.offer(current);

    std::string json = "[";
    for (const Group &g : top.groups()) {
        for (const auto &[id, count] : g.rows) {
            if (json.size() > 1)
                json += ',';
            json
                += period ? "[" + std::to_string(id) + "," + std::to_string(count) + "]" : std::to_string(id);
        }
    }
    json += ']';
    return QString::fromStdString(json);
}

} // namespace reports
