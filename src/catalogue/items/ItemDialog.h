#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace catalogue {

class BookRecord;

// The base of an item's edit dialog (books, periodicals, contents): the row
// it edits, its list's edit row unless one was set, and the connection; the
// caption addCaption is the add mode. Each showing runs FormShow.
class ItemDialog : public QDialog
{
    Q_OBJECT
public:
    void setRecord(BookRecord *record) { m_record = record; }
    BookRecord *record() const;
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;
    bool isAddMode() const;

public slots:
    virtual void FormShow() = 0;

protected:
    // listName: the registry name of the list whose edit row the dialog edits.
    ItemDialog(const QString &listName, const QString &addCaption, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // A value into the row being edited and its field.
    virtual void setValue(const QString &column, const QVariant &value) = 0;
    // The publisher picker into 出版社名 and 出版地点; false when none was picked.
    bool takePublisher();

private:
    QString m_listName;
    QString m_addCaption;
    BookRecord *m_record = nullptr;
    QSqlDatabase m_db;
};

} // namespace catalogue
