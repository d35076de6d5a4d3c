#pragma once

#include "catalogue/numbering/ShelfNumber.h"
#include "sources/marc/MarcImportPlan.h"
#include "sources/marc/MarcImportTypes.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace sources {

// One import of a preview's rows (MarcImporter::import), in named steps.
// The rows go in batches, one transaction each, that first read the shelf
// titles of their classes and take their automatic numbers; inside a batch
// in chunks of records, each one bulk insert in a savepoint. A chunk that the
// database refuses goes again row by row, each record in a savepoint of its
// own, so that a refused record fails alone and the counts stay exact. While
// one chunk is written, the next one's values are made on a thread of their
// own when making them needs no database.
class MarcImportRun
{
public:
    MarcImportRun(const QSqlDatabase &db, const MarcImportProfile &profile, const MarcImportPlan &plan,
                  const MarcPreview &preview, const MarcImportOptions &options, int batchSize,
                  const MarcProgress &progress);
    ~MarcImportRun();
    MarcImportRun(const MarcImportRun &) = delete;
    MarcImportRun &operator=(const MarcImportRun &) = delete;

    // Writes every row; the counts, and what stopped it when something did
    // (the open batch rolled back, those before it kept).
    MarcImportResult run();

private:
    struct Chunk;
    struct Writers;

    void writeAll();
    int importBatch(int first, int end);
    bool readBatchClasses(int first, int end);
    QStringList takeNumbers(int count);
    int chunkEnd(int first, int batchEnd) const;
    QSet<int> typedNumbersTaken(int first, int end);
    QSqlQuery &numberCheck(int count);
    Chunk makeChunk(int first, int end, const QStringList &numbers, const QSet<int> &taken);
    bool insertChunk(const Chunk &chunk);
    void uncount(const Chunk &chunk);
    int importRowAlone(int row, QStringList::const_iterator &number);
    bool insertRecordAlone(int row, const QString &classCode, const QVariantList &values);
    void fill(const QStringList &cells, const QString &number, const QString &classCode,
              const QString &shelfNumber, QVariantList &values) const;
    QStringList manualNumbers(const QStringList &cells) const;
    void reportProgress(int first, int end) const;
    void refuse(int row, const QString &why);

    QSqlDatabase m_db;
    const MarcImportProfile &m_profile;
    const MarcImportPlan &m_plan;
    const MarcPreview &m_preview;
    const MarcImportOptions &m_options;
    const MarcProgress &m_progress;
    QVariant m_today;
    catalogue::ShelfCounter m_shelf;
    bool m_autoNumbers;
    bool m_returning; // each row's stored title columns come back: one row at a time
    bool m_unitOutlivesFailure; // SQLite: a failed statement leaves the unit open
    int m_width; // values a record
    int m_rowsPerUnit; // preview rows a batch
    int m_chunkRecords = 1;
    std::unique_ptr<Writers> m_writers;
    MarcImportResult m_result;
};

} // namespace sources
