#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

class DBGridEh;

namespace catalogue {

// Row-at-a-time editing in a list grid: values typed into a row stay
// pending until the row is posted, which happens on request or when the
// cursor leaves the row. A failed post shows the database's error and keeps
// the row in edit (the cursor goes back to it); nothing is lost.
class GridRowEditor : public QObject
{
    Q_OBJECT
public:
    // Writes one row: its view row, the fields typed with their values, and
    // whether it is a new row. Throws DbError; returns the key of the row
    // written (a new row's ID), which the grid keeps in keyField.
    using Writer = std::function<qint64(int row, const QVariantMap &changes, bool isNew)>;

    GridRowEditor(DBGridEh *grid, const QString &keyField, Writer writer);

    bool editing() const;
    // Posts the pending row; true when nothing was pending or it was written.
    bool post();
    // Drops the pending values (and a new row).
    void cancel();

private:
    void currentRowChanged(int row);

    DBGridEh *m_grid;
    QString m_keyField;
    Writer m_writer;
    bool m_posting = false;
};

} // namespace catalogue
