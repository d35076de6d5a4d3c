#pragma once

#include <QString>
#include <QStringList>

// PostgreSQL's index of 书籍资料 in title order: the six title columns
// compared bytewise, with 借出次数 and ID, so that the book ranking and the
// book list's count of titles read the groups in order instead of hashing
// every title. A B-tree entry has a size limit that long texts can pass, so
// the index holds only the rows whose six columns together fit in
// kMaxBytes; the rows left out have an index of their own. Equal groups
// have equal lengths: a group grouped over all six columns is wholly on
// one side.
namespace TitleIndex {

constexpr int kMaxBytes = 2000;

// The six columns in the index's order.
const QStringList &columns();
QString name(); // of the index in title order
QString leftOutName(); // of the index of the rows left out

// The conditions, as the indexes state them, with `qualifier` ("c.") before
// each column: the planner takes an index whose condition the query repeats.
QString inIndex(const QString &qualifier = {});
QString leftOut(const QString &qualifier = {});

} // namespace TitleIndex
