#pragma once

#include <QDialog>
#include <QString>

class DBGridEh;
class QFrame;

// What the record lists (hand-outs, write-offs) have alike: their grid
// `DBGridEh1` and the toolbar commands over it that do not depend on what
// it lists: 选择输出列 (ToolButton7), 导出数据 (ToolButton8) and 报表打印
// (ToolButton9, under the list's heading).
class ListWindow : public QDialog
{
    Q_OBJECT
public:
    DBGridEh *DBGridEh1 = nullptr;

public slots:
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton9Click();

protected:
    using QDialog::QDialog;
    // The printed report's heading.
    virtual QString reportHeading() const = 0;
    // A toolbar separator (the lists' separators are named as buttons).
    QFrame *separator(const char *name);
};
