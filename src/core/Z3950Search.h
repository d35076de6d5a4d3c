#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;

// The Z39.50 search as the catalogue's dialogs start it. The worker and its
// pick list live in sources, which registers the implementation with the
// window registry at start-up; without one the search cannot run.
class Z3950Search
{
public:
    enum class Outcome {
        Busy, // another search was running; nothing was sent
        ConnectFailed,
        SearchFailed,
        NoRecords,
        Found,
    };

    struct Request
    {
        QString host;
        QString port;
        QString database;
        QString query; // prefix notation
        QString user;
        QString password;
        QString displayName; // prefixes the progress texts
        QLabel *progressLabel = nullptr;
        QProgressBar *progressBar = nullptr;
        int maxRecords = 3;
    };

    // done(outcome, error) on the main thread, once; never after context is gone.
    using Done = std::function<void(Outcome, const QString &)>;

    virtual ~Z3950Search() = default;

    // Empties the pick list and starts the search.
    virtual void start(const Request &request, QObject *context, Done done) = 0;
    // Records in the pick list after the last search.
    virtual int recordCount() const = 0;
    // Every record's texts, in list order (as choose() gives one).
    virtual QList<QStringList> records() const = 0;
    // The chosen record's texts: [0] the caption, [k + 1] sub-item k. One
    // record is taken without asking, several show the pick list modally;
    // empty when nothing was picked.
    virtual QStringList choose() = 0;

    // The registered search, or nullptr.
    static Z3950Search *instance();
    // "@attr 1=<use> \"term\"" with the term's '\' and '"' escaped.
    static QString attributeQuery(int useAttribute, const QString &term);
};
