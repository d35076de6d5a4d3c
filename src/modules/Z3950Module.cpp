// The Z39.50 search over YAZ ZOOM, a module of its own (platform/Module.h).
#include "sources/z3950/Z3950Client.h"

#include <QtGlobal>

#include <memory>

#include <yaz/marcdisp.h>
#include <yaz/yaz-iconv.h>
#include <yaz/zoom.h>

namespace {

// One overload per ZOOM handle type lets a single deleter serve every ZoomPtr, so the early
// returns in the search release whatever was created so far.
struct ZoomDeleter
{
    void operator()(ZOOM_options_p *p) const { ZOOM_options_destroy(p); }
    void operator()(ZOOM_connection_p *p) const { ZOOM_connection_destroy(p); }
    void operator()(ZOOM_query_p *p) const { ZOOM_query_destroy(p); }
    void operator()(ZOOM_resultset_p *p) const { ZOOM_resultset_destroy(p); }
};
template<class T> using ZoomPtr = std::unique_ptr<T, ZoomDeleter>;

// A record as the MARC reader takes it: GBK. One flagged as UTF-8 (leader
// position 9 "a") is converted with its directory rebuilt; anything else is
// passed through.
QByteArray toGbkRecord(const QByteArray &raw)
{
    // The MARC leader is 24 bytes long, so anything no longer than that has no directory or fields
    // to convert. The size test also keeps at(9) within bounds.
    if (raw.size() <= 24 || raw.at(9) != 'a')
        return raw;
    yaz_iconv_t cd = yaz_iconv_open("GBK", "UTF-8");
    if (!cd)
        return raw;
    yaz_marc_t mt = yaz_marc_create();
    yaz_marc_iconv(mt, cd);
    // Writing ISO 2709 again recomputes lengths and offsets, which change with the encoding: a
    // common Chinese character takes three bytes in UTF-8 but two in GBK.
    yaz_marc_xml(mt, YAZ_MARC_ISO2709);
    WRBUF out = wrbuf_alloc();
    // A record that cannot be decoded is returned as it came.
    QByteArray converted = raw;
    if (yaz_marc_decode_wrbuf(mt, raw.constData(), int(raw.size()), out) > 0) {
        converted = QByteArray(wrbuf_buf(out), qsizetype(wrbuf_len(out)));
        if (converted.size() > 9)
            converted[9] = ' ';
    }
    wrbuf_destroy(out);
    yaz_marc_destroy(mt);
    yaz_iconv_close(cd);
    return converted;
}

sources::Z3950Result failure(sources::Z3950Result::Stage stage, int code, const char *message,
                              const char *addinfo)
{
    sources::Z3950Result r;
    r.failedAt = stage;
    r.code = code;
    // The texts are copied because ZOOM's strings belong to the connection, which is destroyed
    // when the search returns. Null becomes an empty array.
    r.message = message ? QByteArray(message) : QByteArray();
    r.addinfo = addinfo ? QByteArray(addinfo) : QByteArray();
    return r;
}

} // namespace

extern "C" Q_DECL_EXPORT sources::Z3950Result tsg_z3950Search(const sources::Z3950Request &request,
                                                               std::size_t maxRecords,
                                                               sources::Z3950Events &events)
{
    using Stage = sources::Z3950Result::Stage;
    // Locals are destroyed in reverse order: result set, query, connection, then options.
    ZoomPtr<ZOOM_options_p> options(ZOOM_options_create());
    for (const auto &[name, value] : request.options)
        ZOOM_options_set(options.get(), name.constData(), value.constData());

    const char *message = nullptr;
    const char *addinfo = nullptr;
    ZoomPtr<ZOOM_connection_p> connection(ZOOM_connection_create(options.get()));
    ZOOM_connection_connect(connection.get(), request.host.constData(), request.port);
    if (int code = ZOOM_connection_error(connection.get(), &message, &addinfo))
        return failure(Stage::Connect, code, message, addinfo);

    ZoomPtr<ZOOM_query_p> query(ZOOM_query_create());
    if (ZOOM_query_prefix(query.get(), request.query.constData()) != 0)
        return failure(Stage::Query, ZOOM_ERROR_INVALID_QUERY, "Invalid query", nullptr);

    ZoomPtr<ZOOM_resultset_p> results(ZOOM_connection_search(connection.get(), query.get()));
    if (int code = ZOOM_connection_error(connection.get(), &message, &addinfo))
        return failure(Stage::Search, code, message, addinfo);

    const std::size_t size = ZOOM_resultset_size(results.get());
    events.searched(size);
    // With 500 hits and a limit of 100, searched() and fetching() report 500 while at most 100
    // records are fetched.
    const std::size_t n = qMin(size, maxRecords);
    // stopped() is asked before each record, so a stop keeps those already delivered and still
    // ends in the plain result below, not in a failure.
    for (std::size_t i = 0; i < n && !events.stopped(); ++i) {
        ZOOM_record record = ZOOM_resultset_record(results.get(), i);
        if (!record)
            continue;
        events.fetching(i, size);
        const char *diagset = nullptr;
        // A record carrying a diagnostic is skipped and the rest are still fetched. The record
        // belongs to the result set, so it is not destroyed here.
        if (ZOOM_record_error(record, &message, &addinfo, &diagset) != 0)
            continue;
        int length = 0;
        const char *raw = ZOOM_record_get(record, "raw", &length);
        if (!raw || length <= 0)
            continue;
        events.record(toGbkRecord(QByteArray(raw, length)));
    }
    return {};
}

extern "C" Q_DECL_EXPORT QByteArray tsg_z3950GbkRecord(const QByteArray &raw)
{
    return toGbkRecord(raw);
}
