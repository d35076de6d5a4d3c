#pragma once

#include <QString>

namespace Db {

// How long a statement waits for a row or table that another workstation
// holds (PostgreSQL's lock_timeout, SQLite's busy time-out) before it gives
// up with Db::inUseText(): long enough for another desk's commit, short
// enough that a lock held by a window left open does not freeze this one.
constexpr int kLockWaitMs = 5000;

// The connect options every PostgreSQL connection of the program opens
// with (joined to others by ";"), sent with the log-in, so they cost no
// round trip: the lock wait limit above, and the memory a sort or hash may
// take before it spills to disk, raised from the server's default 4 MB,
// which the statistics, rankings and list totals over a whole catalogue (a
// hash of every title) exceed.
QString postgresConnectOptions(int lockWaitMs = kLockWaitMs);

} // namespace Db
