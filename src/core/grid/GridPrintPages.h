#pragma once

#include "core/grid/GridPrintLayout.h"

#include <QString>
#include <QStringList>

class QPainter;

namespace GridPrintPages {

// Paints page `page` (from 0) of a laid-out table in the layout's units, the
// printable area's top left at the origin: the heading centred and the
// lines at the right of the page header, the column titles, the rows with
// grid lines, the page number below. A painter on another device (a
// screen) brings its own scale.
void paintPage(QPainter &p, const GridPrintLayout &layout, const GridPrintTable &table, const QString &heading,
               const QStringList &rightLines, int page);

// Qt's PDF writer compresses each finished page through two buffers of
// ten megabytes. glibc serves them from the top of the heap and gives the
// memory back as soon as they are freed, so every page paid for growing
// the heap and trimming it again (page faults, page tables), more than
// for its text. While pages are written the heap keeps what it has; then
// the usual limits return and what is left over goes back.
class HeapKeptWhilePrinting
{
public:
    HeapKeptWhilePrinting();
    ~HeapKeptWhilePrinting();
    HeapKeptWhilePrinting(const HeapKeptWhilePrinting &) = delete;
    HeapKeptWhilePrinting &operator=(const HeapKeptWhilePrinting &) = delete;
};

} // namespace GridPrintPages
