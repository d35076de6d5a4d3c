/*
 * Runs one search on a worker thread and brings its results back to the main thread through queued
 * signals. startSearch claims the single search slot and starts run, which builds the request and
 * receives the search's steps through callbacks. Each record travels as text to ShowFoundRecord,
 * which parses it with the pick list's shared reader and appends a row. finishSearch frees the
 * slot, reports the outcome and schedules the object's deletion. Pick list, bar and time-out must
 * be set before the search starts to cover all of it.
 */
#include "sources/z3950/Z3950QueryThread.h"

#include "core/Gbk.h"
#include "core/WindowRegistry.h"
#include "sources/marc/MarcRecord.h"
#include "sources/z3950/SelWebBookDlg.h"

#include <QLabel>
#include <QProgressBar>

#include "sources/z3950/Z3950Client.h"

#include <climits>
#include <functional>

namespace sources {

namespace {

// The running search; touched on the main thread only.
QPointer<TQueryThread> &activeSearch()
{
    // A QPointer becomes null when its worker is destroyed, so a worker deleted before
    // finishSearch cannot leave isBusy true for good.
    static QPointer<TQueryThread> active;
    return active;
}

constexpr qsizetype kDisplayNameLimit = 255;

} // namespace

// Input is made usable here: the port " 210 " becomes 210 and text that is no number becomes 0, a
// negative record limit becomes 0, and the display name is cut to 255 characters. A password
// without a user is not sent, but fail still masks it.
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

    if (m_label)
        connect(this, &TQueryThread::progressText, m_label.data(), &QLabel::setText);
    // This object lives on the main thread, so queued delivery moves the parsing there. The
    // finished signal is queued to the same object after the records, which is why finishSearch
    // runs behind the last ShowFoundRecord.
    connect(this, &TQueryThread::recordFetched, this, &TQueryThread::ShowFoundRecord,
            Qt::QueuedConnection);
    connect(this, &QThread::finished, this, &TQueryThread::finishSearch, Qt::QueuedConnection);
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
    // Zero or a negative value becomes 1 second. run copies the value into its request, so a later
    // change has no effect on that search.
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
    m_started = true;
    // The thread is never started in this case. finishSearch is queued rather than called, so the
    // caller gets control back before searchDone arrives, as with a real search.
    if (isBusy()) {
        m_outcome = Outcome::Busy;
        QMetaObject::invokeMethod(this, &TQueryThread::finishSearch, Qt::QueuedConnection);
        return false;
    }
    activeSearch() = this;
    if (!m_pickList)
        m_pickList = WindowRegistry::instance().get<TfrmSelWebBook>(QStringLiteral("frmSelWebBook"));
    start();
    return true;
}

QByteArray TQueryThread::toGbkRecord(const QByteArray &raw)
{
    return sources::z3950GbkRecord(raw);
}

void TQueryThread::fail(Outcome outcome, int code, const char *message, const char *addinfo)
{
    m_outcome = outcome;
    // Code 5, message "refused" and addinfo "x" give "5 refused (x)"; without addinfo the brackets
    // are left out.
    QString text = QString::number(code) + QLatin1Char(' ') + QString::fromUtf8(message ? message : "");
    if (addinfo && *addinfo)
        text += QStringLiteral(" (") + QString::fromUtf8(addinfo) + QLatin1Char(')');
    // Masking the assembled text covers both message and addinfo. The empty check matters because
    // replacing an empty string would insert the stars between all characters.
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("***"));
    m_errorText = text;
}

namespace {
// The search's steps, told on the worker thread.
class SearchEvents : public sources::Z3950Events
{
public:
    SearchEvents(std::function<void(std::size_t)> searched, std::function<void(std::size_t, std::size_t)> fetching,
                 std::function<void(const QByteArray &)> record, std::function<bool()> stopped)
        : m_searched(std::move(searched))
        , m_fetching(std::move(fetching))
        , m_record(std::move(record))
        , m_stopped(std::move(stopped))
    { }
    // The callbacks are called unchecked, so all four must be set: an empty std::function throws
    // when called.
    void searched(std::size_t hits) override { m_searched(hits); }
    void fetching(std::size_t index, std::size_t hits) override { m_fetching(index, hits); }
    void record(const QByteArray &iso2709) override { m_record(iso2709); }
    bool stopped() override { return m_stopped(); }

private:
    std::function<void(std::size_t)> m_searched;
    std::function<void(std::size_t, std::size_t)> m_fetching;
    std::function<void(const QByteArray &)> m_record;
    std::function<bool()> m_stopped;
};
} // namespace

void TQueryThread::run()
{
    emit progressText(m_displayName + QStringLiteral(" :正在连接..."));

    sources::Z3950Request request;
    request.host = m_host.toUtf8();
    request.port = m_port;
    request.options = m_options;
    // Appended to the request's copy, so m_options keeps only what the constructor put there.
    request.options.append({ "timeout", QByteArray::number(m_timeout) });
    // Ask for the wanted records with the search, saving a round trip each.
    request.options.append({ "count", QByteArray::number(m_maxRecords) });
    // Chinese servers take their terms in GBK, as they send their records.
    request.query = Gbk::encode(m_query);

    SearchEvents events(
        [this](std::size_t hits) {
            emit progressText(m_displayName + QStringLiteral(" 连接成功"));
            // Clamped because the count arrives as size_t and is kept as int.
            m_hitCount = int(qMin<std::size_t>(hits, std::size_t(INT_MAX)));
            m_outcome = hits == 0 ? Outcome::NoRecords : Outcome::Found;
        },
        [this](std::size_t index, std::size_t) {
            // The total is the hits, not the record limit: with 12 hits and a limit of 10, the
            // text for index 9 ends in "10 / 12".
            emit progressText(m_displayName + QString::number(index + 1) + QStringLiteral(" / ")
                              + QString::number(m_hitCount));
        },
        [this](const QByteArray &record) { emit recordFetched(Gbk::decode(record)); },
        [this] { return isInterruptionRequested(); });

    QString moduleError;
    const sources::Z3950Result r
        = sources::z3950Search(request, std::size_t(m_maxRecords), events, &moduleError);
    using Stage = sources::Z3950Result::Stage;
    // Tested before the stage, because a module that did not load also reports Stage::Connect, but
    // with code 0 and no message; fail would turn that into a bare "0 ".
    if (!moduleError.isEmpty()) {
        m_outcome = Outcome::ConnectFailed;
        m_errorText = moduleError;
        return;
    }
    switch (r.failedAt) {
    // Keeps the outcome set by the searched callback: NoRecords for 0 hits, otherwise Found.
    case Stage::Done:
        break;
    case Stage::Connect:
        fail(Outcome::ConnectFailed, r.code, r.message.constData(), r.addinfo.constData());
        break;
    case Stage::Query:
        fail(Outcome::SearchFailed, r.code, r.message.constData(), r.addinfo.constData());
        break;
    case Stage::Search:
        fail(Outcome::SearchFailed, r.code, r.message.constData(), r.addinfo.constData());
        emit progressText(m_displayName + QStringLiteral(" 连接失败"));
        break;
    }
}

void TQueryThread::ShowFoundRecord(const QString &record)
{
    // The window may be destroyed while records are still queued; those are dropped and not
    // counted.
    if (!m_pickList)
        return;
    TMarc &marc = *m_pickList->Marc1;
    // The reader holds one record at a time, so AddRecord must read it before the next is stored.
    // Both happen in this one main-thread call.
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
    // A worker that ended as Busy also comes through here and must not release the slot of the
    // search still running.
    if (activeSearch() == this)
        activeSearch() = nullptr;
    emit searchDone(m_outcome);
    // Deletion waits for the event loop, so slots called directly by searchDone can still read
    // this object's results.
    deleteLater();
}

} // namespace sources
