#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QThread>

class QLabel;
class QProgressBar;

namespace sources {

class TfrmSelWebBook;

// One Z39.50 search (unit UZ39Thread) on a worker thread through YAZ ZOOM
// (the module "z3950"):
// connect, search, fetch the first records and hand each one to the main thread,
// where it is parsed and appended to the pick list. Progress texts go to the
// caller's label; searchDone() runs on the main thread exactly once, after the
// last record has reached the pick list. The worker deletes itself afterwards.
//
// Only one search runs at a time (they share the pick list, its MARC reader and
// the wait window); a second one ends at once with Outcome::Busy.
class TQueryThread : public QThread
{
    Q_OBJECT

public:
    enum class Outcome {
        Busy,          // another search was running; nothing was sent
        ConnectFailed, // no connection (refused, unknown host, time-out, init refused)
        SearchFailed,  // connected, but the query was refused or failed
        NoRecords,     // the search found nothing
        Found,         // hitCount() records found, recordCount() handed to the pick list
    };
    Q_ENUM(Outcome)

    // The caller's progress label and the display name prefix every text.
    // Unless createSuspended is set the search starts when control returns to
    // the event loop, so a completion handler connected right after construction
    // is always attached in time.
    TQueryThread(const QString &host, const QString &port, const QString &database,
                 const QString &query, const QString &user, const QString &password,
                 const QString &displayName, QLabel *progressLabel, int maxRecords,
                 bool createSuspended, QObject *parent = nullptr);
    ~TQueryThread() override;

    // The pick list to fill; by default the registry's "frmSelWebBook".
    void setPickList(TfrmSelWebBook *pickList);
    // The wait window's bar, moved to 50 and 80 around each record.
    void setProgressBar(QProgressBar *bar);
    // Seconds any single network step may take; 30 unless set.
    void setTimeout(int seconds);

    // Starts a suspended search (main thread). False when it was started before
    // or another search runs; the completion still comes, once.
    bool startSearch();
    static bool isBusy();

    Outcome outcome() const { return m_outcome; }
    int hitCount() const { return m_hitCount; }
    int recordCount() const { return m_recordCount; }
    // ZOOM's diagnostic for a failure; never holds the password.
    QString errorText() const { return m_errorText; }

    // An ISO 2709 record as the reader takes it: GBK. A record flagged as UTF-8
    // (leader position 9 "a") is converted with its directory rebuilt; anything
    // else is passed through.
    static QByteArray toGbkRecord(const QByteArray &raw);

signals:
    // Emitted on the worker thread; delivered queued.
    void progressText(const QString &text);
    void recordFetched(const QString &record);
    // Main thread, once per worker.
    void searchDone(sources::TQueryThread::Outcome outcome);

protected:
    void run() override;

private slots:
    void ShowFoundRecord(const QString &record);
    void finishSearch();

private:
    void addOption(const char *name, const QString &value);
    void fail(Outcome outcome, int code, const char *message, const char *addinfo);
    void setBar(int value);

    QString m_host;
    int m_port = 0;
    QString m_query;
    QString m_password;
    // Sent in this order before connecting; "user" and "pass" only when given.
    QList<QPair<QByteArray, QByteArray>> m_options;
    int m_maxRecords = 0;
    int m_timeout = 30;
    QString m_displayName;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    QPointer<TfrmSelWebBook> m_pickList;

    bool m_started = false;
    Outcome m_outcome = Outcome::ConnectFailed;
    int m_hitCount = 0;
    int m_recordCount = 0;
    QString m_errorText;
};

} // namespace sources
