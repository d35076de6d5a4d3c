#pragma once

#include "catalogue/numbering/TitleGrouping.h"
#include "sources/marc/MarcImportTypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// What an ISO 2709 import writes, settled before the first row: the target
// table's columns with the source of each value, checked against the
// table, and the insert statement.
namespace sources {

// Where a column of the new rows takes its value from.
enum class MarcValue {
    Number, // the item number: automatic or one of the typed ones
    Today, // 入库时间
    Constant, // 在馆状态, the totals
    Cell, // a mapped column's cell
    Price, // the price cell through the price parser, or 0
    ShelfNumber, // 种次号 of the class, counted as the rows are written
    CallNumberFromShelf, // 索书号: class + "/" + that 种次号
    CallNumberFromCell, // 索书号: class + "/" + the mapped 种次号 cell
};

struct MarcAssignment
{
    QString column; // the table's own spelling
    MarcValue source;
    QVariant constant;
    int cell = -1;
    bool nullWhenEmpty = false; // a column that takes no text: an empty cell stores NULL
};

struct MarcImportPlan
{
    QString table;
    QList<MarcAssignment> assignments;
    bool numbered = false; // books and periodicals get a number
    bool manual = false; // the numbers come from the number cell
    int numberCell = -1;
    int priceCell = -1;
    int classCell = -1;
    int shelfCell = -1;
    bool shelfNumbers = false; // 种次号 computed per row
    catalogue::KindColumns kind; // the title grouping, with shelfNumbers
    QList<int> kindAssignments; // the assignment of each title column, -1 for none
    bool kindFromValues = true; // every title column takes text: it is stored as bound
    QString sql; // the insert of one row

    // Reads the target table's columns and, for shelf numbers, the title
    // grouping. Nothing, with *refusal in the windows' words or the
    // database's, when the import must not start.
    static std::optional<MarcImportPlan> make(const QSqlDatabase &db, const MarcImportProfile &profile,
                                              MarcTarget target, const QList<MarcMapping> &mapping,
                                              const MarcImportOptions &options, QString *refusal);

    static QString tableOf(MarcTarget target);

    // A title column that takes no text may be stored in another form than
    // it is bound: each row's stored title columns then come back from its
    // insert, and the rows go one at a time.
    bool returnsTitles() const { return shelfNumbers && kind.ok() && !kindFromValues; }
};

} // namespace sources
