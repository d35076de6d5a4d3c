/*
 * Runs one Z39.50 search on a worker thread and hands its records to a pick list on the main
 * thread. The constructor gathers the connection options, startSearch claims the single search
 * slot and starts the thread, and run connects, searches and emits the readable records. Queued
 * signals bring records and the end of the thread back to the thread that owns the object, where
 * the slot is freed, the outcome is announced and the object deletes itself. The time-out has to
 * be set before the start, since run reads it without a lock.
 */
#include "sources/Z3950QueryThread.h"

#include "core/Gbk.h"
#include "core/WindowRegistry.h"
#include "sources/MarcRecord.h"
#include "sources/SelWebBookDlg.h"

#include <QLabel>
#include <QProgressBar>

#include <memory>

#include <yaz/marcdisp.h>
#include <yaz/yaz-iconv.h>
#include <yaz/zoom.h>

namespace sources {

namespace {

// The running search; touched on the main thread only.
QPointer<TQueryThread> &activeSearch()
{
    // A QPointer turns null when its object is destroyed, so a search deleted before finishSearch
    // does not keep the slot.
    static QPointer<TQueryThread> active;
    return active;
}

struct ZoomDeleter
{
    void operator()(ZOOM_options_p *p) const { ZOOM_options_destroy(p); }
    void operator()(ZOOM_connection_p *p) const { ZOOM_connection_destroy(p); }
    void operator()(ZOOM_query_p *p) const { ZOOM_query_destroy(p); }
    void operator()(ZOOM_resultset_p *p) const { ZOOM_resultset_destroy(p); }
};
template<class T> using ZoomPtr = std::unique_ptr<T, ZoomDeleter>;

constexpr qsizetype kDisplayNameLimit = 255;

} // namespace

TQueryThread::TQueryThread(const QString &host, const QString &port, const QString &database,
                           const QString &query, const QString &user, const QString &password,
                           const QString &displayName, QLabel *progressLabel, int maxRecords,
                           bool createSuspended, QObject *parent)
    : QThread(parent)
    , m_host(host.trimmed())
    , m_port(port.trimmed().toInt())
    , m_query(query)
    , m_password(password)
    , m_maxRecords(qMax(0, maxRecords))
    , m_displayName(displayName.left(kDisplayNameLimit))
    , m_label(progressLabel)
{
    if (!database.isEmpty())
        addOption("databaseName", database);
    addOption("preferredRecordSyntax", QStringLiteral("USmarc"));
    addOption("elementSetName", QStringLiteral("F"));
    if (!user.isEmpty()) {
        addOption("user", user);
        if (!password.isEmpty())
            addOption("pass", password);
    }

    // run emits this from the worker thread, so the automatic connection queues the text to the
    // label's thread.
    if (m_label)
        connect(this, &TQueryThread::progressText, m_label.data(), &QLabel::setText);
    connect(this, &TQueryThread::recordFetched, this, &TQueryThread::ShowFoundRecord,
            Qt::QueuedConnection);
    // Records and the finish are queued to the same object in order, so every fetched record is
    // shown before searchDone.
    connect(this, &QThread::finished, this, &TQueryThread::finishSearch, Qt::QueuedConnection);
    // The queued start waits for the event loop, which lets the creator still set the pick list,
    // the bar and the time-out.
    if (!createSuspended)
        QMetaObject::invokeMethod(this, &TQueryThread::startSearch, Qt::QueuedConnection);
}

TQueryThread::~TQueryThread()
{
    // Only reached early when the owner goes away mid-search; every network step
    // is bounded by the time-out, so this wait is too.
    requestInterruption();
    wait();
}

void TQueryThread::addOption(const char *name, const QString &value)
{
    m_options.append(qMakePair(QByteArray(name), Gbk::encode(value)));
}

void TQueryThread::setPickList(TfrmSelWebBook *pickList)
{
    m_pickList = pickList;
}

void TQueryThread::setProgressBar(QProgressBar *bar)
{
    m_bar = bar;
}

void TQueryThread::setTimeout(int seconds)
{
    m_timeout = qMax(1, seconds);
}

bool TQueryThread::isBusy()
{
    return !activeSearch().isNull();
}

bool TQueryThread::startSearch()
{
    if (m_started)
        return false;
    // Set before the busy check, so a refused search cannot be started again; it reports Busy and
    // goes away.
    m_started = true;
    if (isBusy()) {
        m_outcome = Outcome::Busy;
        // Queued, so that searchDone arrives after this call has returned false.
        QMetaObject::invokeMethod(this, &TQueryThread::finishSearch, Qt::QueuedConnection);
        return false;
    }
    activeSearch() = this;
    if (!m_pickList)
        m_pickList = WindowRegistry::instance().get<TfrmSelWebBook>(QStringLiteral("frmSelWebBook"));
    start();
    return true;
}

QString TQueryThread::quotedTerm(const QString &term)
{
    QString escaped;
    escaped.reserve(term.size() + 2);
    escaped.append(QLatin1Char('"'));
    for (const QChar c : term) {
        // Escaping keeps a quote inside the term from ending it early: a"b becomes "a\"b".
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('"'));
    return escaped;
}

QString TQueryThread::attributeQuery(int useAttribute, const QString &term)
{
    // The number is filled in before the term is joined on, so a %1 typed in the term stays as it
    // is. Attribute 4 with C++ gives @attr 1=4 "C++".
    return QStringLiteral("@attr 1=%1 ").arg(useAttribute) + quotedTerm(term);
}

QByteArray TQueryThread::toGbkRecord(const QByteArray &raw)
{
    // Leader position 9 holds 'a' for a UTF-8 record; others, and those with nothing after the
    // 24-byte leader, pass unchanged.
    if (raw.size() <= 24 || raw.at(9) != 'a')
        return raw;
    yaz_iconv_t cd = yaz_iconv_open("GBK", "UTF-8");
    if (!cd)
        return raw;
    yaz_marc_t mt = yaz_marc_create();
    yaz_marc_iconv(mt, cd);
    yaz_marc_xml(mt, YAZ_MARC_ISO2709);
    WRBUF out = wrbuf_alloc();
    // Starting from the input means a record that cannot be decoded is returned as it came.
    QByteArray converted = raw;
    if (yaz_marc_decode_wrbuf(mt, raw.constData(), int(raw.size()), out) > 0) {
        converted = QByteArray(wrbuf_buf(out), qsizetype(wrbuf_len(out)));
        // The record is no longer UTF-8, so its mark is blanked; a second call would then leave it
        // alone.
        if (converted.size() > 9)
            converted[9] = ' ';
    }
    wrbuf_destroy(out);
    yaz_marc_destroy(mt);
    yaz_iconv_close(cd);
    return converted;
}

void TQueryThread::fail(Outcome outcome, int code, const char *message, const char *addinfo)
{
    m_outcome = outcome;
    QString text = QString::number(code) + QLatin1Char(' ') + QString::fromUtf8(message ? message : "");
    if (addinfo && *addinfo)
        text += QStringLiteral(" (") + QString::fromUtf8(addinfo) + QLatin1Char(')');
    // An error text may repeat the password, so it is masked before the text is kept.
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("***"));
    m_errorText = text;
}

void TQueryThread::run()
{
    emit progressText(m_displayName + QStringLiteral(" :正在连接..."));

    // The handles are released in reverse order of declaration: result set, query, connection,
    // then options.
    ZoomPtr<ZOOM_options_p> options(ZOOM_options_create());
    for (const auto &[name, value] : std::as_const(m_options))
        ZOOM_options_set(options.get(), name.constData(), value.constData());
    ZOOM_options_set(options.get(), "timeout", QByteArray::number(m_timeout).constData());
    // Ask for the wanted records with the search, saving a round trip each.
    ZOOM_options_set(options.get(), "count", QByteArray::number(m_maxRecords).constData());

    const char *message = nullptr;
    const char *addinfo = nullptr;
    // The connection is configured from the options, so they must all be set by now. Failure to
    // connect shows only in the error call below.
    ZoomPtr<ZOOM_connection_p> connection(ZOOM_connection_create(options.get()));
    ZOOM_connection_connect(connection.get(), m_host.toUtf8().constData(), m_port);
    if (int code = ZOOM_connection_error(connection.get(), &message, &addinfo)) {
        fail(Outcome::ConnectFailed, code, message, addinfo);
        return;
    }

    ZoomPtr<ZOOM_query_p> query(ZOOM_query_create());
    // Chinese servers take their terms in GBK, as they send their records.
    if (ZOOM_query_prefix(query.get(), Gbk::encode(m_query).constData()) != 0) {
        fail(Outcome::SearchFailed, ZOOM_ERROR_INVALID_QUERY, "Invalid query", nullptr);
        return;
    }

    ZoomPtr<ZOOM_resultset_p> results(ZOOM_connection_search(connection.get(), query.get()));
    if (int code = ZOOM_connection_error(connection.get(), &message, &addinfo)) {
        fail(Outcome::SearchFailed, code, message, addinfo);
        emit progressText(m_displayName + QStringLiteral(" 连接失败"));
        return;
    }
    emit progressText(m_displayName + QStringLiteral(" 连接成功"));

    const size_t size = ZOOM_resultset_size(results.get());
    m_hitCount = int(qMin<size_t>(size, size_t(INT_MAX)));
    if (size == 0) {
        m_outcome = Outcome::NoRecords;
        return;
    }
    // Found means that the server reported hits; it stands even if every record is skipped below.
    m_outcome = Outcome::Found;
    // With 250 hits and a limit of 100, the loop fetches 100 while the progress text still counts
    // towards 250.
    const size_t n = qMin(size, size_t(m_maxRecords));
    for (size_t i = 0; i < n && !isInterruptionRequested(); ++i) {
        ZOOM_record record = ZOOM_resultset_record(results.get(), i);
        if (!record)
            continue;
        emit progressText(m_displayName + QString::number(i + 1) + QStringLiteral(" / ")
                          + QString::number(m_hitCount));
        const char *diagset = nullptr;
        if (ZOOM_record_error(record, &message, &addinfo, &diagset) != 0)
            continue;
        int length = 0;
        const char *raw = ZOOM_record_get(record, "raw", &length);
        if (!raw || length <= 0)
            continue;
        emit recordFetched(Gbk::decode(toGbkRecord(QByteArray(raw, length))));
    }
}

void TQueryThread::ShowFoundRecord(const QString &record)
{
    // Without a pick list the record is dropped and not counted.
    if (!m_pickList)
        return;
    // The pick list's own reader is reused, so its contents last only until the next record is
    // stored.
    TMarc &marc = *m_pickList->Marc1;
    marc.StoreMarcRecord(record);
    setBar(50);
    m_pickList->AddRecord(marc);
    setBar(80);
    ++m_recordCount;
}

void TQueryThread::setBar(int value)
{
    if (m_bar)
        m_bar->setValue(value);
}

void TQueryThread::finishSearch()
{
    // A search refused as busy ends here too, and the comparison keeps it from freeing the running
    // one's slot. Freeing comes before searchDone, so a receiver can start the next search at
    // once.
    if (activeSearch() == this)
        activeSearch() = nullptr;
    emit searchDone(m_outcome);
    deleteLater();
}

} // namespace sources
