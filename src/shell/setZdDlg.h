#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

class QStandardItemModel;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class DictionaryDelegate;

// Edits the one-column dictionaries that the edit dialogs offer in their
// drop-down lists.
class TfrmSetZd : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmSetZd(QWidget *parent = nullptr);

    // The dictionary shown in the grid, empty when none is.
    QString currentDictionary() const { return m_table; }
    // True while a row is being added or edited.
    bool editing() const { return m_pending >= 0; }

public slots:
    void FormShow() override;
    void TreeView1Click(QTreeWidgetItem *item);
    void SpeedButton1Click(); // add
    void SpeedButton2Click(); // save
    void SpeedButton3Click(); // delete
    void SpeedButton4Click(); // close
    void FormClose();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QString original; // the stored value; empty for a new row
        bool isNew = false;
    };
    void open(const QString &table);
    void closeQuery();
    void commitEditor();
    // Stores the row being added or edited; false when it is refused.
    bool post();
    // Drops the changes of the row being added or edited.
    void cancel();
    QString oneRow(const QString &statement) const;

    QTreeWidget *TreeView1;
    QTableView *DBGrid1;
    QStandardItemModel *m_model;
    DictionaryDelegate *m_delegate;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QString m_table;
    QVector<Row> m_rows;
    int m_pending = -1;
    bool m_loading = false;
};
