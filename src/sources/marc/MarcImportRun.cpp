#include "sources/marc/MarcImportRun.h"

#include "catalogue/items/PriceText.h"
#include "catalogue/numbering/BookNumbering.h"
#include "core/BulkInsert.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QHash>
#include <QSqlError>

#include <algorithm>
#include <future>
#include <optional>

namespace sources {

namespace {

// Numbers taken in one go: one statement checks them all.
constexpr int kNumbersPerTake = 2000;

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

// The keys (0, 1, ...) of the typed numbers that an item already has, or an
// earlier one of the same list has, compared as the number look-ups compare.
QString typedNumbersSql(const QString &table, const QString &column, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QStringLiteral("(%1, ?)").arg(i));
    return QStringLiteral(R"(
        WITH c(k, n) AS (VALUES %1)
        SELECT a.k FROM c a
        WHERE EXISTS (SELECT 1 FROM %2 WHERE lower(%3) = lower(a.n))
           OR EXISTS (SELECT 1 FROM c b WHERE b.k < a.k AND lower(b.n) = lower(a.n)))")
        .arg(rows.join(QStringLiteral(", ")), Dialect::quote(table), Dialect::quote(column));
}

// Preview rows a transaction: the caller's, or the engine's own
// (MarcImporter::batchSize says why).
int rowsPerUnit(const QSqlDatabase &db, int batchSize)
{
    if (batchSize > 0)
        return batchSize;
    return Dialect::of(db).isPostgres() ? 100000 : 20000;
}

struct Refusal
{
    int row;
    QString why;
};

} // namespace

// The records of a chunk as they go to the database.
struct MarcImportRun::Chunk
{
    QList<Refusal> refusals; // records refused before writing (manual numbers)
    QList<QPair<QString, QString>> counted; // titles new to their class, undone on failure
    QVariantList values;
    QByteArray copyText; // the values as the bulk insert sends them, made with them
    int rows = 0; // records in values
    bool counterRead = true; // false: the shelf counter could not read
};

// The statements of the import, made before its first batch.
struct MarcImportRun::Writers
{
    Writers(const QSqlDatabase &db, const MarcImportPlan &plan, const MarcImportProfile &profile,
            bool autoNumbers)
        : single(db)
    {
        if (autoNumbers)
            taker.emplace(db, profile.numberKind);
        single.setForwardOnly(true);
        if (!single.prepare(plan.sql))
            throw DbError(errorText(single.lastError()));
        QStringList columns;
        for (const MarcAssignment &a : plan.assignments)
            columns.append(a.column);
        bulk = std::make_unique<Db::BulkInsert>(db, plan.table, columns);
    }

    std::optional<catalogue::NumberTaker> taker;
    QSqlQuery single; // one record, in a savepoint of its own
    std::unique_ptr<Db::BulkInsert> bulk; // a chunk of records
    QHash<int, QSqlQuery> numberChecks; // by the count of typed numbers
};

MarcImportRun::MarcImportRun(const QSqlDatabase &db, const MarcImportProfile &profile,
                             const MarcImportPlan &plan, const MarcPreview &preview,
                             const MarcImportOptions &options, int batchSize, const MarcProgress &progress)
    : m_db(db), m_profile(profile), m_plan(plan), m_preview(preview), m_options(options),
      m_progress(progress), m_today(Dialect::of(db).dateValue(Clock::today())), m_shelf(db, plan.kind),
      m_autoNumbers(plan.numbered && !plan.manual), m_returning(plan.returnsTitles()),
      m_unitOutlivesFailure(Dialect::of(db).isSqlite()), m_width(int(plan.assignments.size())),
      m_rowsPerUnit(rowsPerUnit(db, batchSize))
{
    m_result.unreadable = int(preview.unreadable.size());
}

MarcImportRun::~MarcImportRun() = default;

MarcImportResult MarcImportRun::run()
{
    // Held to the end, after the last batch's unit and the statements.
    const Db::BulkWriteSession session(m_db);
    try {
        writeAll();
    } catch (const DbError &e) {
        // The open batch is rolled back; the batches before it stay.
        m_result.stopError = e.message();
    }
    m_writers.reset();
    return m_result;
}

void MarcImportRun::writeAll()
{
    m_writers = std::make_unique<Writers>(m_db, m_plan, m_profile, m_autoNumbers);
    // Records per chunk (the unit retried row by row when the database
    // refuses one): at least a few statements' worth, so that making the
    // next chunk meanwhile pays.
    m_chunkRecords = m_returning ? 1 : std::max(m_writers->bulk->rowsPerCall(), 1000);
    const int total = int(m_preview.rows.size());
    for (int row = 0; row < total;) {
        const int end = std::min(total, row + m_rowsPerUnit);
        m_result.stored += importBatch(row, end);
        row = end;
    }
}

// Preview rows [first, end) in one transaction; the records it stored.
int MarcImportRun::importBatch(int first, int end)
{
    Db::Transaction transaction(m_db);
    const bool classesRead = readBatchClasses(first, end);
    // Outside every chunk's savepoint: a refused record uses up its number,
    // as the counter does for it.
    const QStringList numbers = takeNumbers(m_autoNumbers ? end - first : 0);
    auto numbersOf = [&](int from, int to) {
        return m_autoNumbers ? numbers.mid(from - first, to - from) : QStringList();
    };
    // Once the batch's classes are read, a chunk's values need no database.
    const bool ahead = !m_plan.manual && !m_returning && (!m_plan.shelfNumbers || classesRead);
    int stored = 0;
    std::future<Chunk> following; // the next chunk, made meanwhile
    for (int row = first; row < end;) {
        const int chunkFirst = row;
        row = chunkEnd(chunkFirst, end);
        reportProgress(chunkFirst, row);
        const QStringList chunkNumbers = numbersOf(chunkFirst, row);
        QStringList::const_iterator number = chunkNumbers.cbegin();
        if (m_returning) {
            for (int r = chunkFirst; r < row; ++r)
                stored += importRowAlone(r, number);
            continue;
        }
        const QSet<int> taken = typedNumbersTaken(chunkFirst, row);
        const Chunk chunk
            = following.valid() ? following.get() : makeChunk(chunkFirst, row, chunkNumbers, taken);
        if (ahead && row < end) {
            const int next = chunkEnd(row, end);
            following = std::async(std::launch::async, [this, row, next, n = numbersOf(row, next)] {
                return makeChunk(row, next, n, {});
            });
        }
        if (insertChunk(chunk)) {
            stored += chunk.rows;
            for (const Refusal &f : chunk.refusals)
                refuse(f.row, f.why);
            continue;
        }
        // Some record of the chunk was refused: again row by row, so that it
        // fails alone and the others are stored. The next chunk, counted as
        // if this one were stored, is made again.
        if (following.valid())
            uncount(following.get());
        uncount(chunk);
        for (int r = chunkFirst; r < row; ++r)
            stored += importRowAlone(r, number);
    }
    transaction.commit();
    return stored;
}

// Takes the shelf-number lock and reads the titles of the batch's classes.
// False when there are none to read, or when the read failed on SQLite,
// where the unit outlives it: each chunk then reads the classes it needs.
bool MarcImportRun::readBatchClasses(int first, int end)
{
    if (!m_plan.shelfNumbers)
        return false;
    QStringList classes;
    for (int r = first; r < end; ++r)
        classes.append(m_preview.rows[r].value(m_plan.classCell));
    try {
        m_shelf.beginBatch(classes);
        return true;
    } catch (const DbError &) {
        if (!m_unitOutlivesFailure)
            throw;
        return false;
    }
}

// The batch's automatic numbers at once, a few statements per block.
QStringList MarcImportRun::takeNumbers(int count)
{
    QStringList numbers;
    for (int want = count; want > 0;) {
        const int block = std::min(want, kNumbersPerTake);
        numbers += m_writers->taker->take(block);
        want -= block;
    }
    return numbers;
}

// A chunk: whole preview rows from `first` up to m_chunkRecords records.
int MarcImportRun::chunkEnd(int first, int batchEnd) const
{
    int end = first;
    for (int records = 0; end < batchEnd && records < m_chunkRecords; ++end)
        records += m_plan.manual
            ? int(m_preview.rows[end].value(m_plan.numberCell).count(QLatin1Char(','))) + 1
            : 1;
    return end;
}

// Which typed numbers of the rows an item already has, or an earlier one of
// the rows has: their places among the rows' typed numbers.
QSet<int> MarcImportRun::typedNumbersTaken(int first, int end)
{
    QSet<int> taken;
    if (!m_plan.manual)
        return taken;
    QStringList typed;
    for (int r = first; r < end; ++r) {
        for (const QString &n : manualNumbers(m_preview.rows[r])) {
            if (!n.isEmpty())
                typed.append(n);
        }
    }
    if (typed.isEmpty())
        return taken;
    QSqlQuery &check = numberCheck(int(typed.size()));
    for (int i = 0; i < typed.size(); ++i)
        check.bindValue(i, typed[i]);
    if (!check.exec())
        throw DbError(errorText(check.lastError()));
    while (check.next())
        taken.insert(check.value(0).toInt());
    check.finish();
    return taken;
}

// The check of `count` typed numbers, prepared on first use and kept.
QSqlQuery &MarcImportRun::numberCheck(int count)
{
    auto it = m_writers->numberChecks.find(count);
    if (it == m_writers->numberChecks.end()) {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(typedNumbersSql(m_plan.table, m_profile.numberColumn, count)))
            throw DbError(errorText(query.lastError()));
        it = m_writers->numberChecks.insert(count, query);
    }
    return *it;
}

// The values of the records of rows [first, end), their shelf numbers
// counted. A shelf counter that cannot read leaves the chunk to go row by
// row on SQLite, where each record reads its class again or is refused; on
// PostgreSQL the failed read has ended the unit, and the import stops.
MarcImportRun::Chunk MarcImportRun::makeChunk(int first, int end, const QStringList &numbers,
                                              const QSet<int> &taken)
{
    Chunk c;
    c.values.reserve(qsizetype(end - first) * m_width);
    int typedAt = 0;
    try {
        for (int r = first; r < end; ++r) {
            const QStringList &cells = m_preview.rows[r];
            const QString classCode = cells.value(m_plan.classCell);
            for (QString n : m_plan.manual ? manualNumbers(cells) : QStringList { QString() }) {
                if (m_autoNumbers) {
                    n = numbers[r - first];
                } else if (m_plan.manual) {
                    if (n.isEmpty()) {
                        c.refusals.append({ r, QStringLiteral("没有%1！").arg(m_profile.numberColumn) });
                        continue;
                    }
                    if (taken.contains(typedAt++)) {
                        c.refusals.append({ r,
                                            n + QLatin1Char(' ')
                                                + catalogue::duplicateNumberMessage(m_profile.numberKind) });
                        continue;
                    }
                }
                const QString shelfNumber = m_plan.shelfNumbers ? m_shelf.next(classCode) : QString();
                const qsizetype at = c.values.size();
                fill(cells, n, classCode, shelfNumber, c.values);
                if (m_plan.shelfNumbers) {
                    const QString key = m_shelf.key(m_plan.kindAssignments, c.values, at);
                    if (m_shelf.stored(classCode, key))
                        c.counted.append({ classCode, key });
                }
                ++c.rows;
            }
        }
    } catch (const DbError &) {
        if (!m_unitOutlivesFailure)
            throw;
        c.counterRead = false;
    }
    c.copyText = m_writers->bulk->copyText(c.values);
    return c;
}

// The chunk in one bulk insert inside a savepoint; false, with nothing of it
// stored, when the database refused it or its shelf numbers could not be made.
bool MarcImportRun::insertChunk(const Chunk &chunk)
{
    if (!chunk.counterRead)
        return false;
    if (chunk.rows == 0)
        return true;
    plain(m_db, QStringLiteral("SAVEPOINT marc_chunk"));
    const bool inserted = m_writers->bulk->insert(chunk.values, chunk.copyText);
    if (!inserted)
        plain(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT marc_chunk"));
    plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_chunk"));
    return inserted;
}

void MarcImportRun::uncount(const Chunk &chunk)
{
    for (const auto &[classCode, key] : chunk.counted)
        m_shelf.forget(classCode, key);
}

// One preview row the sure way, after its chunk failed: each record in a
// savepoint of its own, so that a refused one fails alone. The records it
// stored.
int MarcImportRun::importRowAlone(int row, QStringList::const_iterator &number)
{
    const QStringList &cells = m_preview.rows[row];
    const QString classCode = cells.value(m_plan.classCell);
    int stored = 0;
    for (QString n : m_plan.manual ? manualNumbers(cells) : QStringList { QString() }) {
        if (m_autoNumbers) {
            n = *number++;
        } else if (m_plan.manual) {
            if (n.isEmpty()) {
                refuse(row, QStringLiteral("没有%1！").arg(m_profile.numberColumn));
                continue;
            }
            if (catalogue::BookNumbering::numberExists(m_db, m_profile.numberKind, n)) {
                refuse(row, n + QLatin1Char(' ') + catalogue::duplicateNumberMessage(m_profile.numberKind));
                continue;
            }
        }
        QString shelfNumber;
        if (m_plan.shelfNumbers) {
            try {
                shelfNumber = m_shelf.next(classCode);
            } catch (const DbError &e) {
                if (!m_unitOutlivesFailure)
                    throw;
                refuse(row, e.message()); // never stored under a guessed number
                continue;
            }
        }
        QVariantList values;
        fill(cells, n, classCode, shelfNumber, values);
        if (insertRecordAlone(row, classCode, values))
            ++stored;
    }
    return stored;
}

bool MarcImportRun::insertRecordAlone(int row, const QString &classCode, const QVariantList &values)
{
    QSqlQuery &single = m_writers->single;
    for (int i = 0; i < m_width; ++i)
        single.bindValue(i, values[i]);
    plain(m_db, QStringLiteral("SAVEPOINT marc_row"));
    if (!single.exec()) {
        const QString why = errorText(single.lastError());
        single.finish();
        plain(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT marc_row"));
        plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_row"));
        refuse(row, why);
        return false;
    }
    if (m_returning && single.next())
        m_shelf.stored(classCode, m_shelf.key(single));
    else if (m_plan.shelfNumbers)
        m_shelf.stored(classCode, m_shelf.key(m_plan.kindAssignments, values, 0));
    single.finish();
    plain(m_db, QStringLiteral("RELEASE SAVEPOINT marc_row"));
    return true;
}

// The values of one record in the plan's order.
void MarcImportRun::fill(const QStringList &cells, const QString &number, const QString &classCode,
                         const QString &shelfNumber, QVariantList &values) const
{
    for (const MarcAssignment &a : m_plan.assignments) {
        QVariant value;
        switch (a.source) {
        case MarcValue::Number:
            value = number;
            break;
        case MarcValue::Today:
            value = m_today;
            break;
        case MarcValue::Constant:
            value = a.constant;
            break;
        case MarcValue::Cell: {
            const QString cell = cells.value(a.cell);
            if (!(cell.isEmpty() && a.nullWhenEmpty))
                value = cell;
            break;
        }
        case MarcValue::Price:
            value = m_options.importPrice && m_plan.priceCell >= 0 ? priceValue(cells.value(m_plan.priceCell))
                                                                   : QStringLiteral("0");
            break;
        case MarcValue::ShelfNumber:
            value = shelfNumber;
            break;
        case MarcValue::CallNumberFromShelf:
            value = catalogue::callNumber(classCode, shelfNumber);
            break;
        case MarcValue::CallNumberFromCell:
            value = catalogue::callNumber(classCode, cells.value(m_plan.shelfCell));
            break;
        }
        values.append(value);
    }
}

// The typed numbers of a preview row, the last one first.
QStringList MarcImportRun::manualNumbers(const QStringList &cells) const
{
    QStringList numbers = cells.value(m_plan.numberCell).split(QLatin1Char(','));
    std::reverse(numbers.begin(), numbers.end());
    for (QString &n : numbers)
        n = n.trimmed();
    return numbers;
}

void MarcImportRun::reportProgress(int first, int end) const
{
    if (!m_progress)
        return;
    for (int r = first; r < end; ++r)
        m_progress(r + 1, int(m_preview.rows.size()));
}

void MarcImportRun::refuse(int row, const QString &why)
{
    ++m_result.refused;
    if (m_result.firstError.isEmpty())
        m_result.firstError
            = QStringLiteral("第%1条Marc数据：%2").arg(m_preview.rowRecords.value(row, row) + 1).arg(why);
}

} // namespace sources
