#pragma once

#include <QString>

namespace Db {

// The connect options every PostgreSQL connection of the program opens
// with (joined to others by ";"), sent with the log-in, so they cost no
// round trip: the memory a sort or hash may take before it spills to disk
// is raised from the server's default 4 MB, which the statistics, rankings
// and list totals over a whole catalogue (a hash of every title) exceed.
QString postgresConnectOptions();

} // namespace Db
