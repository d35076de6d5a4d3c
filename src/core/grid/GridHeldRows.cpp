#include "core/grid/GridHeldRows.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

GridHeldRows::GridHeldRows(QObject *parent) : QObject(parent) { }

// The reader's thread ends with it, before this object goes.
GridHeldRows::~GridHeldRows() = default;

bool GridHeldRows::possible(const QSqlDatabase &db, const QVariantList &binds)
{
    return GridSortedRead::possible(db, binds);
}

void GridHeldRows::hold(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, int width)
{
    drop();
    m_read = std::make_unique<GridSortedRead>(db, sql, binds, width);
}

void GridHeldRows::drop()
{
    ++m_serial;
    m_chunk = {};
    m_asked = 0;
    m_read.reset();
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
                if (guard && serial == guard->m_serial && guard->m_chunk.valid())
                    emit guard->arrived();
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
    return answer.get();
}

void GridHeldRows::wait() const
{
    if (m_chunk.valid())
        m_chunk.wait();
}
