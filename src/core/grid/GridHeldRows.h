#pragma once

#include "core/grid/GridSortedRead.h"

#include <QObject>

#include <future>
#include <memory>
#include <optional>
#include <vector>

// The rows behind a sorted grid's first page: the whole sorted result held
// on a connection of its own (GridSortedRead), read a chunk at a time as the
// view asks for them, so that the view never waits for a chunk. One read is
// asked for at a time; arrived() says, on the main thread, that it is
// there to take.
class GridHeldRows : public QObject
{
    Q_OBJECT
public:
    using Chunk = GridSortedRead::Chunk;

    explicit GridHeldRows(QObject *parent = nullptr);
    ~GridHeldRows() override;

    // Whether a result of db's with these bound values can be held.
    static bool possible(const QSqlDatabase &db, const QVariantList &binds);

    // Starts holding sql's whole result, each row with its first `width` fields.
    void hold(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, int width);
    // Stops a result still being sorted to be held; one held already stays.
    void stop();
    // Lets the held result go; a read still asked for is dropped.
    void drop();
    bool isHeld() const { return bool(m_read); }
    // Whether the result is still being sorted to be held: no read asked
    // for has come back since hold().
    bool holding() const { return m_holding; }

    // Asks for `count` rows from row `from` on, unless a read is asked for already.
    void ask(int from, int count);
    bool asked() const { return m_chunk.valid(); }
    // The number of rows the read asked for.
    int askedRows() const { return m_asked; }
    // The chunk asked for, once it is there.
    std::optional<Chunk> take();
    // Waits for the chunk asked for.
    void wait() const;

signals:
    void arrived();

private:
    std::unique_ptr<GridSortedRead> m_read;
    std::vector<std::future<void>> m_ending; // results let go, their sessions ending
    std::shared_future<Chunk> m_chunk;
    int m_asked = 0;
    bool m_holding = false;
    int m_serial = 0; // of the result held last: answers for another are dropped
};
