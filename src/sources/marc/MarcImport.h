#pragma once

#include "catalogue/numbering/BookNumbering.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

// The ISO 2709 file import into books, the pre-catalogue and periodicals:
// cutting a file into records, the preview through a mapping table ("marc"
// for books, "marcqk" for periodicals) and the import of the preview rows.
// No widgets: the two import windows gather the choices and show the
// results.
namespace sources {

enum class MarcImportKind { Books, Periodicals };
enum class MarcTarget { Books, PreCatalogue, Periodicals };

// What differs between the book and the periodical import.
struct MarcImportProfile
{
    QString mappingTable; // "marc" / "marcqk"
    QString captionColumn; // "图书字段" / "期刊字段"
    catalogue::NumberKind numberKind;
    QString numberColumn; // "书籍编号" / "期刊编号"
    QString priceColumn; // "书籍价格" / "期刊价格"
    QString totalColumn; // "藏书总量" / "馆藏总量"
    QString autoNumberCaption; // the numbering option's caption, for the refusal
    bool shelfNumbers; // books get 种次号 and 索书号

    static const MarcImportProfile &of(MarcImportKind kind);
};

// One row of a mapping table: one preview column.
struct MarcMapping
{
    int order = 0; // 序号
    QString caption; // 图书字段 / 期刊字段
    int width = 0; // 列宽
    QString tag; // marc字段
    QString code; // 标识, one character, "@" for indicators or a control field; empty matches nothing
    QString target; // 导入数据库字段; empty: shown, not imported

    bool operator==(const MarcMapping &) const = default;
};

// The records of a file, each the GBK bytes of one record without its
// terminator: views into the file's bytes, which the list keeps (shared, not
// copied).
class MarcRecords
{
public:
    MarcRecords() = default;
    // Records given one by one, each kept as it stands.
    MarcRecords(std::initializer_list<QByteArray> records);

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    void clear();
    QByteArrayView at(qsizetype i) const
    {
        return QByteArrayView(m_bytes.constData() + m_spans[size_t(i)].from, m_spans[size_t(i)].size);
    }
    QByteArrayView operator[](qsizetype i) const { return at(i); }

private:
    friend MarcRecords splitMarcRecords(const QByteArray &, const std::function<void(int)> &);
    struct Span
    {
        qsizetype from;
        qsizetype size;
    };
    QByteArray m_bytes;
    std::vector<Span> m_spans;
};

// Both layouts are read: one record per line, or all records on one line,
// each ended by 0x1D; a combination of the two reads as well. Nothing is
// counted after the last terminator unless a record stands there. Only
// terminators and line ends cut; the leader's length is not read.
// progress(n) follows each terminator, n counting from 1.
MarcRecords splitMarcRecords(const QByteArray &file, const std::function<void(int)> &progress = {});

// The preview: one row of cells per readable record, one cell per mapping row.
struct MarcPreview
{
    QList<MarcMapping> columns;
    QList<QStringList> rows;
    QList<int> rowRecords; // the record (0-based) of each row
    int records = 0; // records read
    QList<int> unreadable; // records (0-based) whose leader or directory could not be read
};

// The options of the import windows.
struct MarcImportOptions
{
    bool importPrice = true; // "导入书籍价格" / "导入期刊价格"
    bool shelfNumbers = true; // "自动获取种次号" (books only)
    bool autoNumber = true; // "书籍自动编号" / "期刊自动编号"
};

struct MarcImportResult
{
    int stored = 0; // rows written and committed
    int refused = 0; // rows the database refused
    int unreadable = 0; // records the preview could not read
    QString firstError; // why the first refused row was refused
    QString stopError; // why the import stopped before the end; empty when it ran through

    int failed() const { return refused + unreadable; }
    bool stopped() const { return !stopError.isEmpty(); }
    // The end message: "导入数据成功！" only when nothing failed.
    QString message() const;
};

class MarcImporter
{
public:
    // Called once per record or row with the 1-based step and the number of steps.
    using Progress = std::function<void(int step, int total)>;

    MarcImporter(const QSqlDatabase &db, MarcImportKind kind);

    const MarcImportProfile &profile() const { return m_profile; }

    // The mapping rows in 序号 order. Throws DbError.
    QList<MarcMapping> readMapping() const;
    // Rewrites 导入标识 as 0, 1, 2, ... in 序号 order, in one transaction.
    void renumberMapping() const;

    // Cuts every record into its fields and lays the mapped subfields into
    // cells. Equal values of one cell are kept once, others joined by ",".
    static MarcPreview preview(const MarcRecords &records, const QList<MarcMapping> &mapping,
                               const Progress &progress = {});

    // Why the import may not start, in the windows' words; empty when it may.
    // Checks the number row of manual numbering, every target column against
    // the target table and the number generator, and writes nothing.
    QString check(const MarcPreview &preview, MarcTarget target, const MarcImportOptions &options) const;

    // Writes the preview rows: one row each, or one per comma-separated
    // number with manual numbering (the last number first). The rows go in
    // transactions of batchSize preview rows with one prepared insert; a row
    // the database refuses is counted and the import goes on. Runs check()
    // first and stores nothing when it refuses.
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
    QString tableOf(MarcTarget target) const;

    QSqlDatabase m_db;
    const MarcImportProfile &m_profile;
};

} // namespace sources
