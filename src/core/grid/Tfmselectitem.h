#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class DBGridEh;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

// The column chooser "选择输出列": which columns are visible and how wide.
// It works on the caller's grid, so an accept changes the grid directly.
class Tfmselectitem : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfmselectitem(QWidget *parent = nullptr);

    DBGridEh *GridColumns = nullptr; // set by the caller before showing
    bool Accepted = false;

public slots:
    void FormShow() override;
    void LVDblClick(QTreeWidgetItem *item);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

private:
    QTreeWidget *LV;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;
    QPushButton *SpeedButton3;
    QPushButton *SpeedButton4;
};

// The run's one chooser (the global `fmselectitem`).
Tfmselectitem *fmselectitem();
