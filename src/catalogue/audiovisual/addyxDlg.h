#pragma once

#include "catalogue/items/ItemDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

// The audio-visual item dialog: adds and changes rows of the list's edit
// row. The list sets the caption ("添加" or "修改") before showing it; its
// date field always holds a date.
class TfrmAddYx : public catalogue::ItemDialog
{
    Q_OBJECT
public:
    explicit TfrmAddYx(QWidget *parent = nullptr);

    void setList(catalogue::EditRowOwner *list) { setOwner(list); }

    QTabWidget *PageControl1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // class
    QToolButton *SpeedButton4 = nullptr; // publisher
    QToolButton *SpeedButton3 = nullptr; // file of 路径
    QPushButton *SpeedButton2 = nullptr; // 选择图片
    QPushButton *SpeedButton7 = nullptr; // 取消图片
    QLabel *Image1 = nullptr;
    QCheckBox *CheckBox2 = nullptr; // 复制当前信息
    QPushButton *BitBtn1 = nullptr; // 保存信息(&S)
    QPushButton *BitBtn2 = nullptr; // 取消退出(&C)

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void BitBtn1Click();

private:
    void fromRecord();
    void toRecord();
    void showPicture(const QString &name);

    QString m_picture;
};

TfrmAddYx *frmAddYx();
