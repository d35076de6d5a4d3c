#pragma once

#include "catalogue/items/RecordFields.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace catalogue {

class ItemRecord;
class EditRowOwner;

// The base of an item's edit dialog (books, periodicals, audio-visual items):
// the row it edits, its list's edit row unless one was set, the connection
// and the fields by column; the caption addCaption is the add mode. Each
// showing runs FormShow; cancelling or closing drops the row's changes.
class ItemDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    void setRecord(ItemRecord *record) { m_record = record; }
    // The list whose edit row the dialog works on, on its connection.
    void setOwner(EditRowOwner *owner) { m_owner = owner; }
    EditRowOwner *owner() const { return m_owner; }
    ItemRecord *record() const;
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;
    bool isAddMode() const;

    // The field of a column (QLineEdit, QComboBox, QPlainTextEdit or DateField).
    QWidget *fieldOf(const QString &column) const { return m_fields.field(column); }
    QString text(const QString &column) const { return m_fields.text(column); }
    void setText(const QString &column, const QString &value) { m_fields.setText(column, value); }

public slots:
    void FormShow() override = 0;
    void BitBtn2Click();

protected:
    // listName: the registry name of the list whose edit row the dialog
    // edits, unless an owner or a record is set.
    ItemDialog(const QString &listName, const QString &addCaption, QWidget *parent,
               RecordFields::DateMode dates = RecordFields::DateMode::Blank);

    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    // A value into the row being edited and its field.
    virtual void setValue(const QString &column, const QVariant &value);
    // The publisher picker into 出版社名 and 出版地点; false when none was picked.
    bool takePublisher();
    // For a save: the price and count fields hold numbers their columns
    // keep; else false, with the field's warning and the focus on it.
    bool numbersTyped() const;
    // In the one-to-one mode the copy counts follow the loans: read-only.
    void lockCopyCounts(std::initializer_list<QWidget *> counts);

    RecordFields m_fields;

private:
    void cancelRow();

    QString m_listName;
    QString m_addCaption;
    EditRowOwner *m_owner = nullptr;
    ItemRecord *m_record = nullptr;
    QSqlDatabase m_db;
};

} // namespace catalogue
