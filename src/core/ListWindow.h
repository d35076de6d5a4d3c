#pragma once

#include "core/FormShowHook.h"
#include "core/grid/GridColumn.h"

#include <QDialog>
#include <QString>

class DBGridEh;
class QFrame;
class QToolButton;
enum class ExportKind;

// What the record lists (hand-outs, write-offs, the pre-catalogue and the
// audio-visual items) have alike: their grid `DBGridEh1` and the commands
// over it that do not depend on what it lists: the column chooser, the
// export and the report under the list's heading. The hand-out and write-off
// lists run them from ToolButton7 (选择输出列), ToolButton8 (导出数据) and
// ToolButton9 (报表打印).
class ListWindow : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    DBGridEh *DBGridEh1 = nullptr;

public slots:
    // What the list does at each showing (not when it comes back from the
    // task bar).
    void FormShow() override { }
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();

protected:
    using FormShowHook::FormShowHook;
    // A list that opens maximized, in the size it has when restored.
    ListWindow(const char *objectName, const QString &caption, QWidget *parent);

    // The printed report's heading.
    virtual QString reportHeading() const = 0;

    // The grid DBGridEh1 with its columns and footer; odd rows tinted or not.
    DBGridEh *makeGrid(const GridColumns &columns, bool oddRowTint);
    // A flat toolbar button.
    QToolButton *tool(const char *name, const QString &caption);
    // A toolbar separator (the lists' separators are named as buttons).
    QFrame *separator(const char *name);

    void chooseColumns();
    void exportList(ExportKind kind);
    void printList();
};
