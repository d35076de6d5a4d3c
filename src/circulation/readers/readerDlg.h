#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class ReportData;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfrmAddreader;

// "读者资料管理": the register of readers, with a tree of reader types, the
// quick search and, in the detail list mode, the current reader's photo
// and loans.
class Tfrmreader : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfrmreader(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // The current row's reader number, empty when the list has none.
    QString currentNumber() const;
    // Makes the row with this number current when the list holds it.
    bool selectNumber(const QString &number);
    // Runs the list's statement again (after a change made elsewhere).
    void reload();
    // The list's rows with their photos, for the card and barcode reports.
    ReportData reportRows();

    QTreeWidget *TreeView1;
    QLineEdit *Edit1;
    QToolButton *SpeedButton3; // search
    QToolButton *SpeedButton1; // card read
    QRadioButton *RadioButton1; // 按读者编号
    QRadioButton *RadioButton2; // 按姓名拼音
    QRadioButton *RadioButton3; // 按读者姓名
    QRadioButton *RadioButton4; // 按身份证号
    QCheckBox *CheckBox1; // 模糊查询
    QToolButton *SpeedButton13, *SpeedButton14, *SpeedButton15, *SpeedButton16, *SpeedButton17,
        *SpeedButton18, *SpeedButton19, *SpeedButton20, *SpeedButton21, *SpeedButton22, *SpeedButton23,
        *SpeedButton24, *SpeedButton25, *SpeedButton2;
    DBGridEh *DBGridEh1;
    QWidget *Panel4;
    QLabel *Image1;
    QTabWidget *PageControl1;
    DBGridEh *DBGridEh2; // 正在借阅的图书
    DBGridEh *DBGridEh3; // 正在借阅的期刊
    DBGridEh *DBGridEh4; // 借阅图书历史
    DBGridEh *DBGridEh5; // 借阅期刊历史
    QMenu *PopupMenu1; // the grid's menu
    QMenu *PopupMenu2; // 选中操作
    QMenu *PopupMenu3; // 打印条码
    QMenu *PopupMenu4; // 条码设计
    QMenu *PopupMenu5; // 导出数据

public slots:
    void FormShow() override;
    void TreeView1Click(QTreeWidgetItem *item);
    void DataSource1DataChange();
    void SpeedButton3Click(); // quick search
    void SpeedButton1Click(); // card read
    void SpeedButton13Click(); // 设置列选
    void SpeedButton14Click(); // 添加读者
    void SpeedButton15Click(); // 修改资料
    void SpeedButton16Click(); // 删除读者
    void SpeedButton17Click(); // 删除选中
    void SpeedButton19Click(); // 高级查询
    void SpeedButton20Click(); // 显示全部
    void SpeedButton2Click(); // 到期查询
    void SpeedButton23Click(); // 报表打印
    void SpeedButton25Click(); // 退出操作
    void showMarked();
    void markAll();
    void unmarkAll();
    void batchPinyin();
    void showPhoto();
    void showLoans();
    void showHistory();
    void exportTo(int kind);
    void printCards();
    void printBarcodes();
    void designCards();
    void designBarcodes();

private:
    QSqlDatabase db() const;
    TfrmAddreader *editor();
    bool detailShown() const;
    void open(const QString &sql, const QVariantList &binds);
    void clearDetail();
    void openLoanQuery(const QString &window, const QString &caption);

    QSqlDatabase m_db;
    TfrmAddreader *m_editor = nullptr;
    QString m_detailFor;
};
