/*
 * Offers the search to the rest of the program by joining a self-deleting worker to the registry's
 * pick list. start empties the list and launches the worker, whose completion is translated and
 * passed to the caller's callback. The service keeps no results itself: recordCount, records and
 * choose read the rows of the pick list, so they give the full result only once the callback has
 * run.
 */
#include "sources/z3950/Z3950SearchService.h"

#include "core/WindowRegistry.h"
#include "sources/z3950/SelWebBookDlg.h"
#include "sources/z3950/Z3950QueryThread.h"

#include <QPointer>
#include <QTreeWidget>

namespace sources {

namespace {

TfrmSelWebBook *pickList()
{
    return WindowRegistry::instance().get<TfrmSelWebBook>(QStringLiteral("frmSelWebBook"));
}

Z3950Search::Outcome outcomeOf(TQueryThread::Outcome o)
{
    switch (o) {
    case TQueryThread::Outcome::Busy:
        return Z3950Search::Outcome::Busy;
    case TQueryThread::Outcome::ConnectFailed:
        return Z3950Search::Outcome::ConnectFailed;
    case TQueryThread::Outcome::SearchFailed:
        return Z3950Search::Outcome::SearchFailed;
    case TQueryThread::Outcome::NoRecords:
        return Z3950Search::Outcome::NoRecords;
    case TQueryThread::Outcome::Found:
        break;
    }
    return Z3950Search::Outcome::Found;
}

} // namespace

void Z3950SearchService::start(const Request &r, QObject *context, Done done)
{
    if (TfrmSelWebBook *list = pickList())
        list->Clear();
    // Created without a parent because it deletes itself. The search begins only when control
    // returns to the event loop, so the bar and the completion handler below are in place first.
    auto *worker = new TQueryThread(r.host, r.port, r.database, r.query, r.user, r.password, r.displayName,
                                    r.progressLabel, r.maxRecords, false);
    if (r.progressBar)
        worker->setProgressBar(r.progressBar);
    const QPointer<QObject> guard(context);
    // With context as receiver, Qt drops the connection when it is destroyed, so done is not
    // called for a closed window. context must not be null, or no connection is made. The worker
    // is still alive in the handler, so errorText can be read.
    QObject::connect(worker, &TQueryThread::searchDone, context,
                     [worker, guard, done](TQueryThread::Outcome outcome) {
                         if (guard)
                             done(outcomeOf(outcome), worker->errorText());
                     });
}

int Z3950SearchService::recordCount() const
{
    TfrmSelWebBook *list = pickList();
    return list ? list->rowCount() : 0;
}

QList<QStringList> Z3950SearchService::records() const
{
    QList<QStringList> rows;
    TfrmSelWebBook *list = pickList();
    if (!list)
        return rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QTreeWidgetItem *item = list->ListView1->topLevelItem(r);
        QStringList texts;
        // Cells follow the Column order, so index 0 is the title.
        for (int c = 0; c < TfrmSelWebBook::ColumnCount; ++c)
            texts.append(item->text(c));
        rows.append(texts);
    }
    return rows;
}

QStringList Z3950SearchService::choose()
{
    TfrmSelWebBook *list = pickList();
    if (!list || list->rowCount() == 0)
        return {};
    QTreeWidgetItem *item = nullptr;
    // A single record is taken without showing the window. An empty result therefore means no rows
    // or no choice made.
    if (list->rowCount() == 1) {
        item = list->ListView1->topLevelItem(0);
    } else {
        // Preselects the first row, so confirming at once takes it instead of raising the warning.
        list->ListView1->setCurrentItem(list->ListView1->topLevelItem(0));
        list->exec();
        // Picked must be tested too, since the preselected row stays selected after a cancel.
        if (!list->Picked || list->ListView1->selectedItems().isEmpty())
            return {};
        item = list->ListView1->selectedItems().first();
    }
    QStringList texts;
    for (int c = 0; c < TfrmSelWebBook::ColumnCount; ++c)
        texts.append(item->text(c));
    return texts;
}

void Z3950SearchService::install()
{
    WindowRegistry::instance().setService<Z3950Search>(std::make_shared<Z3950SearchService>());
}

} // namespace sources
