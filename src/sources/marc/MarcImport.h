#pragma once

#include "sources/marc/MarcFile.h"
#include "sources/marc/MarcImportTypes.h"

#include <QList>
#include <QSqlDatabase>

// The ISO 2709 file import into books, the pre-catalogue and periodicals:
// cutting a file into records (MarcFile.h), the preview through a mapping
// table ("marc" for books, "marcqk" for periodicals) and the import of the
// preview rows. No widgets: the two import windows gather the choices and
// show the results.
namespace sources {

class MarcImporter
{
public:
    using Progress = MarcProgress;

    MarcImporter(const QSqlDatabase &db, MarcImportKind kind);

    const MarcImportProfile &profile() const { return m_profile; }

    // The mapping rows in 序号 order. Throws DbError.
    QList<MarcMapping> readMapping() const;
    // Rewrites 导入标识 as 0, 1, 2, ... in 序号 order, in one transaction.
    void renumberMapping() const;

    // Cuts every record into its fields and lays the mapped subfields into
    // cells. Equal values of one cell are kept once, others joined by ","
    // (MarcPreview.cpp).
    static MarcPreview preview(const MarcRecords &records, const QList<MarcMapping> &mapping,
                               const Progress &progress = {});

    // Why the import may not start, in the windows' words or the database's;
    // empty when it may. Checks the number row of manual numbering, every
    // target column against the target table, the title grouping and the
    // number generator, and writes nothing.
    QString check(const MarcPreview &preview, MarcTarget target, const MarcImportOptions &options) const;

    // Writes the preview rows: one row each, or one per comma-separated
    // number with manual numbering (the last number first). The rows go in
    // transactions of batchSize preview rows with one prepared insert; a row
    // the database refuses is counted and the import goes on. Checks first
    // as check() does and stores nothing when it refuses (MarcImportRun.h).
    MarcImportResult import(const MarcPreview &preview, MarcTarget target, const MarcImportOptions &options,
                            const Progress &progress = {});

    // Preview rows a transaction; 0 takes the engine's own: on SQLite, where
    // every other workstation's writes wait for the open one, 20,000; on
    // PostgreSQL, where each transaction reads its classes' titles again,
    // 100,000. There a new book or periodical saved at another workstation
    // waits for the number counter until the transaction ends (a few
    // seconds at the most).
    int batchSize = 0;

private:
    QSqlDatabase m_db;
    const MarcImportProfile &m_profile;
};

} // namespace sources
