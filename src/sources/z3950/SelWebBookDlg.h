#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sources {

class TMarc;

// The pick list of a Z39.50 search, "选择搜索到的信息": one row per record found,
// the title in column 0 and 22 more columns taken from the CNMARC record.
// Made at start-up and kept for the run; each search empties it first.
class TfrmSelWebBook : public FormShowHook<QDialog>
{
    Q_OBJECT

public:
    // Column k + 1 of a row holds what the callers call sub-item k.
    enum Column {
        ColTitle, ColPublisher, ColAuthor, ColPlace, ColYear, ColPrice, ColPages, ColSize,
        ColLanguage, ColEdition, ColClassCode, ColClassName, ColAbstract, ColVolume, ColSeries,
        ColBinding, ColAttachment, ColIsbn, ColIssn, ColIssnPrice, ColAddress, ColFrequency,
        ColNotes, ColumnCount
    };

    explicit TfrmSelWebBook(QWidget *parent = nullptr);

    // Appends the row of the record that `marc` holds (parsed already).
    QTreeWidgetItem *AddRecord(const TMarc &marc);
    // Empties the list before a search.
    void Clear();
    int rowCount() const;

    // The reader that every search record goes through (one for the program).
    TMarc *Marc1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    // Whether the operator took a row.
    bool Picked = false;

public slots:
    void FormShow() override;
    void SpeedButton5Click();
    void SpeedButton1Click();
    void ListView1DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace sources
