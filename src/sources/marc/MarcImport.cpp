#include "sources/marc/MarcImport.h"

#include "catalogue/items/PriceText.h"
#include "catalogue/numbering/KindCondition.h"
#include "catalogue/numbering/ShelfNumber.h"
#include "core/BulkInsert.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SchemaModel.h"
#include "sources/marc/GbkTable.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace sources {

namespace {

constexpr char kFieldEnd = 0x1E;
constexpr char kSubfield = 0x1F;
constexpr char kRecordEnd = 0x1D;
constexpr int kLeader = 24;
constexpr int kEntry = 12;

QString q(const QString &identifier)
{
    return Dialect::quote(identifier);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A leader or directory number: digits with blanks around them, as the
// records of some systems pad them.
std::optional<int> number(QByteArrayView digits)
{
    while (!digits.isEmpty() && digits.front() == ' ')
        digits = digits.sliced(1);
    while (!digits.isEmpty() && digits.back() == ' ')
        digits.chop(1);
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The record inside a chunk between two cuts, without the line breaks,
// blanks and stray control bytes between records; empty when there is none.
QByteArrayView trimmedRecord(QByteArrayView chunk)
{
    while (!chunk.isEmpty() && static_cast<unsigned char>(chunk.front()) <= ' ')
        chunk = chunk.sliced(1);
    while (!chunk.isEmpty() && chunk.back() == '\r')
        chunk.chop(1);
    return chunk;
}

int tagKey(QByteArrayView tag)
{
    return (static_cast<unsigned char>(tag[0]) << 16) | (static_cast<unsigned char>(tag[1]) << 8)
        | static_cast<unsigned char>(tag[2]);
}

struct CodeColumn
{
    QChar code;
    int column;
};

void joinValue(QString &cell, const QString &value)
{
    if (cell.isEmpty())
        cell = value;
    else if (value != cell)
        cell += QLatin1Char(',') + value;
}

struct Field
{
    int tag;
    qsizetype from;
    qsizetype to;
};

// Reads the leader and directory into fields (cleared first, its room kept
// from record to record); false when a number in them is not a number or a
// field lies outside the record.
bool directory(QByteArrayView record, std::vector<Field> &fields)
{
    fields.clear();
    if (record.size() < kLeader)
        return false;
    const auto length = number(record.first(5));
    const auto base = number(record.sliced(12, 5));
    if (!length || *length <= 0 || !base)
        return false;
    const int entries = std::max(0, (*base - 25) / kEntry);
    if (kLeader + qsizetype(entries) * kEntry > record.size())
        return false;
    const char *entry = record.data() + kLeader;
    for (int i = 0; i < entries; ++i, entry += kEntry) {
        const auto fieldLength = number(QByteArrayView(entry + 3, 4));
        const auto start = number(QByteArrayView(entry + 7, 5));
        if (!fieldLength || !start)
            return false;
        // From the terminator before the field to just before its own.
        const qsizetype from = qsizetype(*base) + *start - 1;
        const qsizetype to = from + *fieldLength;
        if (to > record.size())
            return false;
        fields.push_back({ tagKey(QByteArrayView(entry, 3)), from, to });
    }
    return true;
}

} // namespace

// ---- profiles --------------------------------------------------------------

const MarcImportProfile &MarcImportProfile::of(MarcImportKind kind)
{
    static const MarcImportProfile books { QStringLiteral("marc"),         QStringLiteral("图书字段"),
                                           catalogue::NumberKind::Book,    QStringLiteral("书籍编号"),
                                           QStringLiteral("书籍价格"),     QStringLiteral("藏书总量"),
                                           QStringLiteral("书籍自动编号"), true };
    static const MarcImportProfile periodicals {
        QStringLiteral("marcqk"),          QStringLiteral("期刊字段"),
        catalogue::NumberKind::Periodical, QStringLiteral("期刊编号"),
        QStringLiteral("期刊价格"),        QStringLiteral("馆藏总量"),
        QStringLiteral("期刊自动编号"),    false
    };
    return kind == MarcImportKind::Books ? books : periodicals;
}

// ---- cutting -----------------------------------------------------------------

MarcRecords::MarcRecords(std::initializer_list<QByteArray> records)
{
    for (const QByteArray &r : records) {
        m_spans.push_back({ m_bytes.size(), r.size() });
        m_bytes += r;
    }
}

void MarcRecords::clear()
{
    m_bytes.clear();
    m_spans.clear();
}

MarcRecords splitMarcRecords(const QByteArray &file, const std::function<void(int)> &progress)
{
    // Only the terminators (or line ends) cut: a leader's stated length is
    // often wrong (characters for bytes, a few off) and decides nothing.
    MarcRecords records;
    records.m_bytes = file;
    const char *begin = file.constData();
    const char *end = begin + file.size();
    // The next terminator and the next line end, each searched again only
    // once passed, so that a file with only one of them stays one pass.
    auto next = [end](const char *from, char c) {
        const void *hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    };
    const char *terminator = next(begin, kRecordEnd);
    const char *lineEnd = next(begin, '\n');
    const char *at = begin;
    int cut = 0;
    while (at < end) {
        if (terminator < at)
            terminator = next(at, kRecordEnd);
        if (lineEnd < at)
            lineEnd = next(at, '\n');
        const char *stop = std::min(terminator, lineEnd);
        const QByteArrayView record = trimmedRecord(QByteArrayView(at, stop - at));
        if (!record.isEmpty())
            records.m_spans.push_back({ record.data() - begin, record.size() });
        if (stop < end && *stop == kRecordEnd && progress)
            progress(++cut);
        at = stop + 1;
    }
    return records;
}

// ---- preview -----------------------------------------------------------------

namespace {

using WantedCodes = QHash<int, QList<CodeColumn>>;

// The rows of records [from, to): the part of a preview one thread lays out.
struct PreviewPart
{
    QList<QStringList> rows;
    QList<int> rowRecords;
    QList<int> unreadable;
};

void previewRecords(const MarcRecords &records, int from, int to, qsizetype columns, const WantedCodes &wanted,
                    PreviewPart &part, const std::function<void(int)> &done)
{
    part.rows.reserve(to - from);
    part.rowRecords.reserve(to - from);
    std::vector<Field> fields;
    for (int r = from; r < to; ++r) {
        done(r);
        const QByteArrayView record = records.at(r);
        if (!directory(record, fields)) {
            part.unreadable.append(r);
            continue;
        }
        QStringList cells(columns);
        if (wanted.isEmpty()) {
            part.rows.append(std::move(cells));
            part.rowRecords.append(r);
            continue;
        }
        for (const Field &f : fields) {
            const auto it = wanted.constFind(f.tag);
            if (it == wanted.constEnd())
                continue;
            const QByteArrayView content = record.sliced(f.from, f.to - f.from);
            // Subfields begin at each delimiter; the field terminator in front
            // introduces the indicators (or a control field's data) as "@".
            qsizetype at = 0;
            while (at < content.size()) {
                const char lead = content[at];
                const bool delimited = lead == kFieldEnd || lead == kSubfield;
                const qsizetype begin = delimited ? at + 1 : at;
                qsizetype end = begin;
                while (end < content.size() && content[end] != kFieldEnd && content[end] != kSubfield)
                    ++end;
                at = end;
                QByteArrayView chunk = content.sliced(begin, end - begin);
                QChar code;
                if (lead == kFieldEnd) {
                    code = QLatin1Char('@');
                } else if (chunk.isEmpty()) {
                    continue;
                } else if (static_cast<unsigned char>(chunk[0]) < 0x80) {
                    code = QLatin1Char(chunk[0]);
                    chunk = chunk.sliced(1);
                } else {
                    // A code that is no ASCII byte: the first character.
                    const QString text = GbkTable::decode(chunk);
                    code = text.at(0);
                    for (const CodeColumn &cc : *it) {
                        if (cc.code == code)
                            joinValue(cells[cc.column], text.mid(1));
                    }
                    continue;
                }
                QString value;
                bool decoded = false;
                for (const CodeColumn &cc : *it) {
                    if (cc.code != code)
                        continue;
                    if (!decoded) {
                        value = GbkTable::decode(chunk);
                        decoded = true;
                    }
                    joinValue(cells[cc.column], value);
                }
            }
        }
        part.rows.append(std::move(cells));
        part.rowRecords.append(r);
    }
}

// Records a thread of the preview takes at least: fewer are not worth a thread.
constexpr int kRecordsPerThread = 4096;

} // namespace

MarcPreview MarcImporter::preview(const MarcRecords &records, const QList<MarcMapping> &mapping,
                                  const Progress &progress)
{
    MarcPreview result;
    result.columns = mapping;
    result.records = int(records.size());

    // Mapped tags with the codes each one's columns want.
    WantedCodes wanted;
    for (int c = 0; c < mapping.size(); ++c) {
        const QByteArray tag = mapping[c].tag.toLatin1();
        if (tag.size() != 3 || mapping[c].code.size() != 1)
            continue;
        wanted[tagKey(tag)].append({ mapping[c].code.at(0), c });
    }

    // A large file is laid out by several threads, each on its own stretch of
    // records (decoding and allocating the cells is most of the work); this
    // thread takes the first stretch and reports the progress of all.
    const int total = int(records.size());
    const int threads = std::clamp(std::min(total / kRecordsPerThread, QThread::idealThreadCount()), 1, 8);
    std::vector<PreviewPart> parts(threads);
    std::vector<std::atomic<int>> done(threads);
    auto bound = [&](int part) { return int(qint64(total) * part / threads); };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        done[t] = 0;
        workers.emplace_back([&, t] {
            previewRecords(records, bound(t), bound(t + 1), mapping.size(), wanted, parts[t],
                           [&done, t, first = bound(t)](int r) {
                               done[t].store(r - first, std::memory_order_relaxed);
                           });
        });
    }
    previewRecords(records, 0, bound(1), mapping.size(), wanted, parts[0], [&](int r) {
        if (!progress)
            return;
        int step = r + 1;
        for (int t = 1; t < threads; ++t)
            step += done[t].load(std::memory_order_relaxed);
        progress(step, total);
    });
    for (std::thread &w : workers)
        w.join();
    if (progress && threads > 1)
        progress(total, total);

    if (threads == 1) {
        result.rows = std::move(parts[0].rows);
        result.rowRecords = std::move(parts[0].rowRecords);
        result.unreadable = std::move(parts[0].unreadable);
        return result;
    }
    result.rows.reserve(total);
    result.rowRecords.reserve(total);
    for (PreviewPart &part : parts) {
        for (QStringList &row : part.rows)
            result.rows.append(std::move(row));
        result.rowRecords.append(part.rowRecords);
        result.unreadable.append(part.unreadable);
    }
    return result;
}

// ---- mapping rows --------------------------------------------------------------

MarcImporter::MarcImporter(const QSqlDatabase &db, MarcImportKind kind)
    : m_db(db), m_profile(MarcImportProfile::of(kind))
{ }

QList<MarcMapping> MarcImporter::readMapping() const
{
    QSqlQuery query
        = Db::exec(m_db,
                   QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 ORDER BY %1")
                       .arg(q(QStringLiteral("序号")), q(m_profile.captionColumn), q(QStringLiteral("列宽")),
                            q(QStringLiteral("marc字段")), q(QStringLiteral("标识")),
                            q(QStringLiteral("导入数据库字段")), q(m_profile.mappingTable)));
    QList<MarcMapping> rows;
    while (query.next()) {
        MarcMapping m;
        m.order = query.value(0).toInt();
        m.caption = query.value(1).toString();
        m.width = query.value(2).toInt();
        m.tag = query.value(3).toString().trimmed();
        m.code = query.value(4).toString().trimmed();
        m.target = query.value(5).toString().trimmed();
        rows.append(m);
    }
    return rows;
}

void MarcImporter::renumberMapping() const
{
    const QString table = q(m_profile.mappingTable);
    const QString order = q(QStringLiteral("序号"));
    const QString index = q(QStringLiteral("导入标识"));
    Db::Transaction t(m_db);
    QSqlQuery rows
        = Db::exec(m_db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(order, index, table));
    QList<QPair<QVariant, QVariant>> current;
    QSet<int> orders;
    bool keyed = true;
    while (rows.next()) {
        current.append({ rows.value(0), rows.value(1) });
        keyed = keyed && !rows.value(0).isNull() && !orders.contains(rows.value(0).toInt());
        orders.insert(rows.value(0).toInt());
    }
    if (keyed) {
        for (int i = 0; i < current.size(); ++i) {
            if (current[i].second.isNull() || current[i].second.toInt() != i)
                Db::exec(m_db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, index, order),
                         { i, current[i].first });
        }
    } else {
        // 序号 does not tell the rows apart: write them again in order.
        QSqlQuery all = Db::exec(m_db, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
        const QSqlRecord shape = all.record();
        QList<QVariantList> copies;
        while (all.next()) {
            QVariantList values;
            for (int c = 0; c < shape.count(); ++c)
                values.append(all.value(c));
            copies.append(values);
        }
        QStringList names;
        QStringList marks;
        int indexColumn = -1;
        for (int c = 0; c < shape.count(); ++c) {
            names.append(q(shape.fieldName(c)));
            marks.append(QStringLiteral("?"));
            if (shape.fieldName(c) == QStringLiteral("导入标识"))
                indexColumn = c;
        }
        Db::exec(m_db, QStringLiteral("DELETE FROM %1").arg(table));
        for (int i = 0; i < copies.size(); ++i) {
            if (indexColumn >= 0)
                copies[i][indexColumn] = i;
            Db::exec(m_db,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     copies[i]);
        }
    }
    t.commit();
}

// ---- import ------------------------------------------------------------------

namespace {

enum class Source {
    Number,
    Today,
    Constant,
    Cell,
    Price,
    ShelfNumber,
    CallNumberFromShelf,
    CallNumberFromCell
};

struct Assignment
{
    QString column; // the table's own spelling
    Source source;
    QVariant constant;
    int cell = -1;
    bool nullWhenEmpty = false; // a column that takes no text: an empty cell stores NULL
};

struct Plan
{
    QString table;
    QList<Assignment> assignments;
    bool numbered = false; // books and periodicals get a number
    bool manual = false; // the numbers come from the number cell
    int numberCell = -1;
    int priceCell = -1;
    int classCell = -1;
    int shelfCell = -1;
    bool shelfNumbers = false; // 种次号 computed per row
    catalogue::KindColumns kind;
    QList<int> kindAssignments; // the assignment of each title column, -1 for none
    bool kindFromValues = true; // every title column takes text: it is stored as bound
    QString insertHead; // "INSERT INTO t (a, b) VALUES "
    QString rowMarks; // "(?, ?)"
    QString sql; // one row
};

int firstTarget(const QList<MarcMapping> &mapping, const QString &column)
{
    for (int i = 0; i < mapping.size(); ++i) {
        if (sameName(mapping[i].target, column))
            return i;
    }
    return -1;
}

bool takesText(Schema::Type type)
{
    return type == Schema::Type::Text || type == Schema::Type::Memo;
}

// The columns, their sources and the insert statement; an error text when
// the import must not start.
Plan makePlan(const QSqlDatabase &db, const MarcImportProfile &profile, const QString &table,
              const QList<MarcMapping> &mapping, MarcTarget target, const MarcImportOptions &options,
              QString *error)
{
    Plan plan;
    plan.table = table;
    QStringList real;
    try {
        real = Db::columns(db, table);
    } catch (const DbError &e) {
        *error = e.message();
        return plan;
    }
    if (real.isEmpty()) {
        *error = QStringLiteral("数据库中没有【%1】表！").arg(table);
        return plan;
    }
    QHash<QString, Schema::Type> types;
    if (const Schema::Table *model = Schema::findTable(Schema::Database::Main, table)) {
        for (const Schema::Column &c : model->columns)
            types.insert(c.name, c.type);
    }

    plan.numbered = target != MarcTarget::PreCatalogue;
    plan.manual = plan.numbered && !options.autoNumber;
    plan.numberCell = firstTarget(mapping, profile.numberColumn);
    plan.priceCell = firstTarget(mapping, profile.priceColumn);
    plan.classCell = firstTarget(mapping, QStringLiteral("中图分类"));
    plan.shelfCell = firstTarget(mapping, QStringLiteral("种次号"));
    if (plan.manual && plan.numberCell < 0) {
        *error = QStringLiteral("系统没有检测到【%1】字段，请选择 %2！")
                     .arg(profile.numberColumn, profile.autoNumberCaption);
        return plan;
    }

    auto assign = [&](const QString &name, Source source, const QVariant &constant = {}, int cell = -1) {
        if (!error->isEmpty())
            return;
        QString column;
        for (const QString &c : real) {
            if (sameName(c, name))
                column = c;
        }
        if (column.isEmpty()) {
            *error
                = QStringLiteral("导入数据库字段【%1】在【%2】中不存在，没有导入任何数据！").arg(name, table);
            return;
        }
        const Schema::Type type = types.value(column, Schema::Type::Text);
        if (type == Schema::Type::AutoKey || sameName(column, QStringLiteral("ID"))) {
            *error = QStringLiteral("导入数据库字段【%1】是自动编号，不能导入数据！").arg(name);
            return;
        }
        Assignment a { column, source, constant, cell, !takesText(type) };
        for (Assignment &existing : plan.assignments) {
            if (existing.column == column) {
                existing = a; // the later assignment wins, as a field set twice
                return;
            }
        }
        plan.assignments.append(a);
    };

    if (plan.numbered) {
        assign(profile.numberColumn, Source::Number);
        assign(QStringLiteral("入库时间"), Source::Today);
        assign(QStringLiteral("在馆状态"), Source::Constant, QStringLiteral("在馆"));
        assign(profile.totalColumn, Source::Constant, 1);
        assign(QStringLiteral("馆内剩余"), Source::Constant, 1);
    }
    for (int i = 0; i < mapping.size(); ++i) {
        const QString &column = mapping[i].target;
        if (column.isEmpty() || sameName(column, profile.priceColumn)
            || sameName(column, profile.numberColumn))
            continue;
        assign(column, Source::Cell, {}, i);
    }
    assign(profile.priceColumn, Source::Price);
    if (profile.shelfNumbers && target == MarcTarget::Books && plan.classCell >= 0) {
        if (options.shelfNumbers) {
            plan.shelfNumbers = true;
            assign(QStringLiteral("种次号"), Source::ShelfNumber);
            assign(QStringLiteral("索书号"), Source::CallNumberFromShelf);
        } else if (plan.shelfCell >= 0) {
            assign(QStringLiteral("索书号"), Source::CallNumberFromCell);
        }
    }
    if (!error->isEmpty())
        return plan;

    QStringList names;
    QStringList marks;
    for (const Assignment &a : plan.assignments) {
        names.append(q(a.column));
        marks.append(QStringLiteral("?"));
    }
    plan.insertHead
        = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(q(table), names.join(QStringLiteral(", ")));
    plan.rowMarks = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    plan.sql = plan.insertHead + plan.rowMarks;
    if (plan.shelfNumbers) {
        // The target is the books, whose columns are read above; a grouping
        // that cannot be read stops the import, never numbers by a guess.
        try {
            plan.kind = catalogue::kindColumns(real, catalogue::readKindCondition(db));
        } catch (const DbError &e) {
            *error = e.message();
            return plan;
        }
        for (const QString &column : plan.kind.columns) {
            int at = -1;
            for (int i = 0; i < plan.assignments.size(); ++i) {
                if (plan.assignments[i].column == column)
                    at = i;
            }
            plan.kindAssignments.append(at);
            if (at >= 0 && plan.assignments[at].nullWhenEmpty)
                plan.kindFromValues = false;
        }
        // A title column that takes no text may be stored in another form
        // than it is bound: the stored columns then come back with each
        // row, so the shelf counts follow the rows as the database keeps them.
        if (plan.kind.ok() && !plan.kindFromValues)
            plan.sql += QStringLiteral(" RETURNING ") + plan.kind.groupBy;
    }
    return plan;
}

// The price as decimal text: "0" unless the cell has a number in its price digits.
QString priceValue(const QString &cell)
{
    QString digits = catalogue::getJG(cell);
    if (digits.count(QLatin1Char('.')) > 1 || digits == QStringLiteral("."))
        return QStringLiteral("0");
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// A statement PostgreSQL cannot prepare (SAVEPOINT and its kin).
void plain(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError(errorText(query.lastError()));
}

} // namespace

QString MarcImporter::tableOf(MarcTarget target) const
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

QString MarcImporter::check(const MarcPreview &preview, MarcTarget target,
                            const MarcImportOptions &options) const
{
    if (preview.rows.isEmpty())
        return QStringLiteral("请先预览Marc数据！");
    QString error;
    const Plan plan = makePlan(m_db, m_profile, tableOf(target), preview.columns, target, options, &error);
    if (!error.isEmpty())
        return error;
    if (plan.numbered && !plan.manual) {
        try {
            catalogue::getNum(m_db, m_profile.numberKind);
        } catch (const DbError &e) {
            return e.message();
        }
    }
    return {};
}

namespace {

// Prepared statements by the number of rows or values they take, each
// prepared on first use and kept for the import.
class StatementCache
{
public:
    StatementCache(const QSqlDatabase &db, std::function<QString(int)> sql) : m_db(db), m_sql(std::move(sql))
    { }

    // fresh: set when the statement was prepared by this call.
    QSqlQuery &get(int n, bool *fresh = nullptr)
    {
        auto it = m_queries.find(n);
        if (fresh)
            *fresh = it == m_queries.end();
        if (it == m_queries.end()) {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (!query.prepare(m_sql(n)))
                throw DbError(errorText(query.lastError()));
            it = m_queries.insert(n, query);
        }
        return *it;
    }

private:
    QSqlDatabase m_db;
    std::function<QString(int)> m_sql;
    QHash<int, QSqlQuery> m_queries;
};

// Numbers taken in one go: one statement checks them all.
constexpr int kNumbersPerTake = 2000;

struct Refusal
{
    int row;
    QString why;
};

// The records of a chunk as they go to the database.
struct Chunk
{
    QList<Refusal> refusals; // records refused before writing (manual numbers)
    QList<QPair<QString, QString>> counted; // titles new to their class, undone on failure
    QVariantList values;
    QByteArray copyText; // the values as the bulk insert sends them, made with them
    int rows = 0; // records in values
    bool counterRead = true; // false: the shelf counter could not read
};

} // namespace

MarcImportResult MarcImporter::import(const MarcPreview &preview, MarcTarget target,
                                      const MarcImportOptions &options, const Progress &progress)
{
    MarcImportResult result;
    result.unreadable = int(preview.unreadable.size());
    result.stopError = check(preview, target, options);
    if (result.stopped())
        return result;
    QString error;
    const Plan plan = makePlan(m_db, m_profile, tableOf(target), preview.columns, target, options, &error);

    // Held to the end, after the last batch's unit.
    std::optional<Db::BulkWriteSession> session(std::in_place, m_db);
    const QVariant today = Dialect::of(m_db).dateValue(Clock::today());
    catalogue::ShelfCounter shelf(m_db, plan.kind);
    const bool autoNumbers = plan.numbered && !plan.manual;
    const bool returning = plan.shelfNumbers && plan.kind.ok() && !plan.kindFromValues;
    // A failed statement leaves SQLite's unit open; PostgreSQL has ended it.
    const bool unitOutlivesFailure = Dialect::of(m_db).isSqlite();
    const int width = int(plan.assignments.size());
    const int rowsPerUnit = batchSize > 0 ? batchSize : Dialect::of(m_db).isPostgres() ? 100000 : 20000;
    auto refuse = [&](int row, const QString &why) {
        ++result.refused;
        if (result.firstError.isEmpty())
            result.firstError
                = QStringLiteral("第%1条Marc数据：%2").arg(preview.rowRecords.value(row, row) + 1).arg(why);
    };

    // The values of one record in assignment order.
    auto fill = [&](const QStringList &cells, const QString &number, const QString &classCode,
                    const QString &shelfNumber, QVariantList &values) {
        for (int i = 0; i < width; ++i) {
            const Assignment &a = plan.assignments[i];
            QVariant value;
            switch (a.source) {
            case Source::Number:
                value = number;
                break;
            case Source::Today:
                value = today;
                break;
            case Source::Constant:
                value = a.constant;
                break;
            case Source::Cell: {
                const QString cell = cells.value(a.cell);
                if (!(cell.isEmpty() && a.nullWhenEmpty))
                    value = cell;
                break;
            }
            case Source::Price:
                value = options.importPrice && plan.priceCell >= 0 ? priceValue(cells.value(plan.priceCell))
                                                                   : QStringLiteral("0");
                break;
            case Source::ShelfNumber:
                value = shelfNumber;
                break;
            case Source::CallNumberFromShelf:
                value = catalogue::callNumber(classCode, shelfNumber);
                break;
            case Source::CallNumberFromCell:
                value = catalogue::callNumber(classCode, cells.value(plan.shelfCell));
                break;
            }
            values.append(value);
        }
    };

    // The manual numbers of a preview row, the last one first.
    auto manualNumbers = [&](const QStringList &cells) {
        QStringList numbers = cells.value(plan.numberCell).split(QLatin1Char(','));
        std::reverse(numbers.begin(), numbers.end());
        for (QString &n : numbers)
            n = n.trimmed();
        return numbers;
    };

    const QString numberTable = plan.table;
    const QString numberColumn = q(m_profile.numberColumn);
    try {
        std::optional<catalogue::NumberTaker> taker;
        if (autoNumbers)
            taker.emplace(m_db, m_profile.numberKind);
        QSqlQuery single(m_db);
        single.setForwardOnly(true);
        if (!single.prepare(plan.sql))
            throw DbError(errorText(single.lastError()));
        QStringList columns;
        for (const Assignment &a : plan.assignments)
            columns.append(a.column);
        Db::BulkInsert bulk(m_db, plan.table, columns);
        // Records per chunk (the unit retried row by row when the database
        // refuses one): at least a few statements' worth, so that making the
        // next chunk meanwhile pays; one where each row's stored title columns
        // must come back.
        const int chunkRecords = returning ? 1 : std::max(bulk.rowsPerCall(), 1000);
        // Which typed numbers an item already has, or an earlier one of the
        // same chunk has, compared as the number look-ups compare.
        StatementCache taken(m_db, [&](int count) {
            QStringList rows;
            for (int i = 0; i < count; ++i)
                rows.append(QStringLiteral("(%1, ?)").arg(i));
            const Dialect &dialect = Dialect::of(m_db);
            return QStringLiteral(
                       "WITH c(k, n) AS (VALUES %1) SELECT a.k FROM c a WHERE EXISTS "
                       "(SELECT 1 FROM %2 WHERE %3) OR EXISTS (SELECT 1 FROM c b WHERE b.k < a.k AND %4)")
                .arg(rows.join(QStringLiteral(", ")), q(numberTable),
                     dialect.equalsIgnoreCase(numberColumn, QStringLiteral("a.n")),
                     dialect.equalsIgnoreCase(QStringLiteral("b.n"), QStringLiteral("a.n")));
        });

        // One preview row the sure way, after its chunk failed: each record
        // in a savepoint of its own, so that a refused one fails alone.
        auto importRowAlone = [&](int row, QStringList::const_iterator &number) {
            const QStringList &cells = preview.rows[row];
            const QString classCode = cells.value(plan.classCell);
            const QStringList numbers = plan.manual ? manualNumbers(cells) : QStringList { QString() };
            int stored = 0;
            for (QString n : numbers) {
                if (autoNumbers) {
                    n = *number++;
                } else if (plan.manual) {
                    if (n.isEmpty()) {
                        refuse(row, QStringLiteral("没有%1！").arg(m_profile.numberColumn));
                        continue;
                    }
                    if (catalogue::BookNumbering::numberExists(m_db, m_profile.numberKind, n)) {
                        refuse(row,
                               n + QLatin1Char(' ')
                                   + catalogue::duplicateNumberMessage(m_profile.numberKind));
                        continue;
                    }
                }
                QString shelfNumber;
                if (plan.shelfNumbers) {
                    try {
                        shelfNumber = shelf.next(classCode);
                    } catch (const DbError &e) {
                        if (!unitOutlivesFailure)
                            throw;
                        refuse(row, e.message()); // never stored under a guessed number
                        continue;
                    }
                }
                QVariantList values;
                fill(cells, n, classCode, shelfNumber, values);
                for (int i = 0; i < width; ++i)
                    single.bindValue(i, values[i]);
                plain(m_db, QStringLiteral("SAVEPOINT marc_row"));
                if (single.exec()) {
                    if (returning && single.next())
                        shelf.stored(classCode, shelf.key(single));
                    else if (plan.shelfNumbers)
                        shelf.stored(classCode, shelf.key(plan.kindAssignments, values, 0));
                    single.finish();
                    plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_row"));
                    ++stored;
                } else {
                    const QString why = errorText(single.lastError());
                    single.finish();
                    plain(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT marc_row"));
                    plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_row"));
                    refuse(row, why);
                }
            }
            return stored;
        };

        const int total = int(preview.rows.size());
        int row = 0;
        while (row < total) {
            Db::Transaction transaction(m_db);
            int pending = 0;
            const int batchEnd = std::min(total, row + std::max(1, rowsPerUnit));
            bool shelfRead = false; // the batch's classes: read once, or each when needed
            if (plan.shelfNumbers) {
                QStringList classes;
                for (int r = row; r < batchEnd; ++r)
                    classes.append(preview.rows[r].value(plan.classCell));
                try {
                    shelf.beginBatch(classes);
                    shelfRead = true;
                } catch (const DbError &) {
                    // The classes stay unread: each chunk reads those it needs.
                    if (!unitOutlivesFailure)
                        throw;
                }
            }
            // The batch's numbers at once (a few statements per block),
            // outside every chunk's savepoint: a refused row uses up its
            // number, as the counter does for it.
            const int batchFirst = row;
            QStringList batchNumbers;
            for (int want = autoNumbers ? batchEnd - row : 0; want > 0;) {
                const int block = std::min(want, kNumbersPerTake);
                batchNumbers += taker->take(block);
                want -= block;
            }
            // A chunk: whole preview rows from `first` up to chunkRecords records.
            auto chunkEnd = [&](int first) {
                int end = first;
                for (int records = 0; end < batchEnd && records < chunkRecords; ++end)
                    records += plan.manual
                        ? int(preview.rows[end].value(plan.numberCell).count(QLatin1Char(','))) + 1
                        : 1;
                return end;
            };
            auto numbersOf = [&](int first, int end) {
                return autoNumbers ? batchNumbers.mid(first - batchFirst, end - first) : QStringList();
            };
            // The values of a chunk's records, its shelf numbers counted.
            // Reads nothing once the batch's classes are read: the next
            // chunk is made on a thread of its own while one is written.
            const bool ahead = !plan.manual && !returning && (!plan.shelfNumbers || shelfRead);
            auto prepare = [&](int first, int end, const QStringList &numbers, const QSet<int> &duplicate) {
                Chunk c;
                c.values.reserve(qsizetype(end - first) * width);
                int typedAt = 0;
                try {
                    for (int r = first; r < end; ++r) {
                        const QStringList &cells = preview.rows[r];
                        const QString classCode = cells.value(plan.classCell);
                        const QStringList rowNumbers
                            = plan.manual ? manualNumbers(cells) : QStringList { QString() };
                        for (QString n : rowNumbers) {
                            if (autoNumbers) {
                                n = numbers[r - first];
                            } else if (plan.manual) {
                                if (n.isEmpty()) {
                                    c.refusals.append(
                                        { r, QStringLiteral("没有%1！").arg(m_profile.numberColumn) });
                                    continue;
                                }
                                if (duplicate.contains(typedAt++)) {
                                    c.refusals.append(
                                        { r,
                                          n + QLatin1Char(' ')
                                              + catalogue::duplicateNumberMessage(m_profile.numberKind) });
                                    continue;
                                }
                            }
                            const QString shelfNumber = plan.shelfNumbers ? shelf.next(classCode) : QString();
                            const qsizetype at = c.values.size();
                            fill(cells, n, classCode, shelfNumber, c.values);
                            if (plan.shelfNumbers) {
                                const QString key = shelf.key(plan.kindAssignments, c.values, at);
                                if (shelf.stored(classCode, key))
                                    c.counted.append({ classCode, key });
                            }
                            ++c.rows;
                        }
                    }
                } catch (const DbError &) {
                    // The shelf counter could not read: the chunk goes row by
                    // row, where each record reads its class again or fails.
                    if (!unitOutlivesFailure)
                        throw;
                    c.counterRead = false;
                }
                c.copyText = bulk.copyText(c.values);
                return c;
            };
            std::future<Chunk> following; // the next chunk, made meanwhile
            while (row < batchEnd) {
                const int first = row;
                row = chunkEnd(first);
                if (progress) {
                    for (int r = first; r < row; ++r)
                        progress(r + 1, total);
                }
                const QStringList numbers = numbersOf(first, row);
                QStringList::const_iterator number = numbers.cbegin();
                if (returning) {
                    for (int r = first; r < row; ++r)
                        pending += importRowAlone(r, number);
                    continue;
                }

                QStringList typed;
                QSet<int> duplicate;
                if (plan.manual) {
                    for (int r = first; r < row; ++r) {
                        for (const QString &n : manualNumbers(preview.rows[r])) {
                            if (!n.isEmpty())
                                typed.append(n);
                        }
                    }
                    if (!typed.isEmpty()) {
                        QSqlQuery &check = taken.get(int(typed.size()));
                        for (int i = 0; i < typed.size(); ++i)
                            check.bindValue(i, typed[i]);
                        if (!check.exec())
                            throw DbError(errorText(check.lastError()));
                        while (check.next())
                            duplicate.insert(check.value(0).toInt());
                        check.finish();
                    }
                }

                const Chunk chunk = following.valid() ? following.get() : prepare(first, row, numbers, duplicate);
                if (ahead && row < batchEnd) {
                    const int end = chunkEnd(row);
                    following = std::async(std::launch::async, prepare, row, end, numbersOf(row, end), QSet<int>());
                }
                bool inserted = chunk.counterRead && chunk.rows == 0;
                if (chunk.counterRead && !inserted) {
                    plain(m_db, QStringLiteral("SAVEPOINT marc_chunk"));
                    inserted = bulk.insert(chunk.values, chunk.copyText);
                    plain(m_db,
                          inserted ? QStringLiteral("RELEASE SAVEPOINT marc_chunk")
                                   : QStringLiteral("ROLLBACK TO SAVEPOINT marc_chunk"));
                    if (!inserted)
                        plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_chunk"));
                }
                if (inserted) {
                    pending += chunk.rows;
                    for (const Refusal &f : chunk.refusals)
                        refuse(f.row, f.why);
                    continue;
                }
                // Some record of the chunk was refused: again row by row, so
                // that it fails alone and the others are stored. The next
                // chunk, counted as if this one were stored, is made again.
                if (following.valid()) {
                    for (const auto &[classCode, key] : following.get().counted)
                        shelf.forget(classCode, key);
                }
                for (const auto &[classCode, key] : chunk.counted)
                    shelf.forget(classCode, key);
                for (int r = first; r < row; ++r)
                    pending += importRowAlone(r, number);
            }
            transaction.commit();
            result.stored += pending;
        }
    } catch (const DbError &e) {
        // The open batch is rolled back; the batches before it stay.
        result.stopError = e.message();
    }
    return result;
}

QString MarcImportResult::message() const
{
    if (stopped())
        return QStringLiteral("导入数据中断！已导入%1条记录，%2条记录导入失败，其余记录没有导入。\n%3")
            .arg(stored)
            .arg(failed())
            .arg(stopError);
    if (failed() == 0)
        return QStringLiteral("导入数据成功！共导入%1条记录。").arg(stored);
    QString text
        = QStringLiteral("导入数据完成：成功导入%1条记录，%2条记录导入失败！").arg(stored).arg(failed());
    if (unreadable > 0)
        text += QStringLiteral("\n其中%1条Marc数据无法读取。").arg(unreadable);
    if (!firstError.isEmpty())
        text += QStringLiteral("\n%1").arg(firstError);
    return text;
}

} // namespace sources
