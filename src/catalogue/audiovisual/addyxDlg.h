#pragma once

#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/RecordFields.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// The audio-visual item dialog: adds and changes rows of the list's edit
// row. The list sets the caption ("添加" or "修改") before showing it.
class TfrmAddYx : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddYx(QWidget *parent = nullptr);

    void setList(catalogue::EditRowOwner *list) { m_list = list; }

    // The field of a column (a QLineEdit, QComboBox, QDateEdit or QPlainTextEdit).
    QWidget *fieldOf(const QString &column) const { return m_fields.field(column); }
    QString text(const QString &column) const { return m_fields.text(column); }
    void setText(const QString &column, const QString &text) { m_fields.setText(column, text); }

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
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void fromRecord();
    void toRecord();
    void showPicture(const QString &name);

    catalogue::EditRowOwner *m_list = nullptr;
    catalogue::RecordFields m_fields { catalogue::RecordFields::DateMode::AlwaysDated };
    QString m_picture;
};

TfrmAddYx *frmAddYx();
