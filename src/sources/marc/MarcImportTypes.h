#pragma once

#include "catalogue/numbering/BookNumbering.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the ISO 2709 import works with: the two kinds of import, the mapping
// rows, the preview, the options and the result (MarcImport.h).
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

// Called once per record or row with the 1-based step and the number of steps.
using MarcProgress = std::function<void(int step, int total)>;

} // namespace sources
