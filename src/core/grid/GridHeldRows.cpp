#include "core/grid/GridHeldRows.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

GridHeldRows::GridHeldRows(QObject *parent) : QObject(parent) { }

// The readers' threads end with them, before this object goes: a future of
// std::async waits for its task as it goes.
GridHeldRows::~GridHeldRows() = default;

bool GridHeldRows::possible(const QSqlDatabase &db, const QVariantList &binds)
{
    return GridSortedRead::possible(db, binds);
}

void GridHeldRows::hold(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, int width)
{
    drop();
    m_read = std::make_unique<GridSortedRead>(db, sql, binds, width);
    m_holding = true;
}

void GridHeldRows::stop()
{
    if (m_read)
        m_read->stopHolding();
}

void GridHeldRows::drop()
{
    ++m_serial;
    m_chunk = {};
    m_asked = 0;
    m_holding = false;
    std::erase_if(m_ending, [](const std::future<void> &f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Its session ends on a thread of its own: freeing a large held result
    // takes a while, and nobody need wait for that.
    if (m_read)
        m_ending.push_back(
            std::async(std::launch::async, [read = std::move(m_read)]() mutable { read.reset(); }));
}

void GridHeldRows::ask(int from, int count)
{
    if (!m_read || m_chunk.valid())
        return;
    m_asked = count;
    // The answer is handed to the main thread, where this object may be gone.
    m_chunk = m_read->read(from, count, [serial = m_serial, guard = QPointer<GridHeldRows>(this)] {
        QMetaObject::invokeMethod(
            qApp,
            [guard, serial] {
                if (guard && serial == guard->m_serial && guard->m_chunk.valid()) {
                    guard->m_holding = false;
                    emit guard->arrived();
                }
            },
            Qt::QueuedConnection);
    });
}

std::optional<GridHeldRows::Chunk> GridHeldRows::take()
{
    if (!m_chunk.valid() || m_chunk.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    const std::shared_future<Chunk> answer = std::move(m_chunk);
    m_chunk = {};
    m_holding = false;
    return answer.get();
}

void GridHeldRows::wait() const
{
    if (m_chunk.valid())
        m_chunk.wait();
}
