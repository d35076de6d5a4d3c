/*
 * Forwards two calls to functions looked up by name in a module at run time, each with its own
 * fallback when the lookup fails.
 */
#include "sources/z3950/Z3950Client.h"

#include "platform/Module.h"

#include <QString>

namespace sources {

Z3950Result z3950Search(const Z3950Request &request, std::size_t maxRecords, Z3950Events &events,
                        QString *moduleError)
{
    using Search = Z3950Result(const Z3950Request &, std::size_t, Z3950Events &);
    auto *search = platform::moduleFunction<Search>(QStringLiteral("z3950"), "tsg_z3950Search", moduleError);
    if (!search) {
        // A default result reads as Stage::Done, so the stage must be set or the caller would take
        // this for a completed search.
        Z3950Result failed;
        failed.failedAt = Z3950Result::Stage::Connect;
        return failed;
    }
    return search(request, maxRecords, events);
}

QByteArray z3950GbkRecord(const QByteArray &raw)
{
    using Convert = QByteArray(const QByteArray &);
    QString error;
    auto *convert = platform::moduleFunction<Convert>(QStringLiteral("z3950"), "tsg_z3950GbkRecord", &error);
    return convert ? convert(raw) : raw;
}

} // namespace sources
