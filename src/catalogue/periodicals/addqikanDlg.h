#pragma once

#include "catalogue/items/BookRecord.h"
#include "catalogue/items/ItemDialog.h"
#include "catalogue/items/RecordFields.h"
#include "core/Z3950Search.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>
#include <QVariantMap>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfrmDaoChu;

// "添加新期刊资料" / "修改期刊资料": one periodical of the periodical list's
// edit row (insert or edit state, set up by the list or the main window).
// The caption "添加新期刊资料" is the add mode: its save advances the number
// counter with the insert, in one transaction.
class TfrmAddqikan : public catalogue::ItemDialog
{
    Q_OBJECT
public:
    explicit TfrmAddqikan(QWidget *parent = nullptr);
    ~TfrmAddqikan() override;


    QWidget *fieldOf(const QString &column) const { return m_fields.field(column); }
    QString text(const QString &column) const { return m_fields.text(column); }

    // Services other windows call on the global dialog.
    int getNumLength();
    QString getNum();
    void incNum();
    // A picture under bookpic/ for the row (the camera's save).
    void takePicture(const QString &fileName);
    // Puts values into the row being edited (the second catalogue's choice).
    void applyValues(const QVariantMap &values);

    QLineEdit *DBEdit1 = nullptr; // 期刊编号
    QLineEdit *DBEdit2 = nullptr; // 标准ISSN
    QLineEdit *DBEdit3 = nullptr; // 期刊名称
    QLineEdit *DBEdit4 = nullptr; // 主编信息
    QLineEdit *DBEdit5 = nullptr; // 期刊价格
    QLineEdit *DBEdit6 = nullptr; // 中图分类
    QLineEdit *DBEdit7 = nullptr; // 分类名称
    QLineEdit *DBEdit8 = nullptr; // 出版社名
    QLineEdit *DBEdit9 = nullptr; // 出版地点
    QLineEdit *DBEdit10 = nullptr; // 期刊刊次
    QLineEdit *DBEdit11 = nullptr; // 总刊次数
    QLineEdit *DBEdit12 = nullptr; // 馆藏总量
    QLineEdit *DBEdit13 = nullptr; // 馆内剩余
    QComboBox *DBComboBox1 = nullptr; // 期刊刊期
    QComboBox *DBComboBox2 = nullptr; // 所属语种
    QComboBox *DBComboBox3 = nullptr; // 期刊开本
    QLineEdit *DBEdit15 = nullptr; // 配送物品
    QLineEdit *DBEdit16 = nullptr; // 期刊页数
    QComboBox *DBComboBox4 = nullptr; // 存放位置
    QDateEdit *DBDateTimeEditEh1 = nullptr; // 入库时间
    QPlainTextEdit *DBMemo1 = nullptr; // 备注信息 ("内容附注：")
    QLineEdit *DBEdit14 = nullptr; // 拼音 (hidden)
    QLineEdit *DBEdit17 = nullptr; // 图片 (hidden)
    QLabel *Image1 = nullptr;

    QLineEdit *Edit1 = nullptr; // ISSN
    QToolButton *SpeedButton7 = nullptr; // ISSN search
    QLabel *Label25 = nullptr; // "等待搜索......"

    QToolButton *SpeedButton3 = nullptr; // 自动编号
    QToolButton *SpeedButton1 = nullptr; // class picker
    QToolButton *SpeedButton4 = nullptr; // publisher picker
    QToolButton *SpeedButton2 = nullptr; // 选择图片
    QToolButton *SpeedButton5 = nullptr; // 取消图片
    QToolButton *SpeedButton6 = nullptr; // 视频照相

    QToolButton *SpeedButton10 = nullptr; // number widths
    QToolButton *SpeedButton11 = nullptr; // copy from an existing periodical
    QCheckBox *CheckBox1 = nullptr; // 复制上本信息
    QToolButton *SpeedButton13 = nullptr; // second catalogue
    QPushButton *BitBtn1 = nullptr; // 保存信息(&S)
    QPushButton *BitBtn2 = nullptr; // 取消退出(&C)

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton2Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton13Click();
    void SpeedButton7Click(); // ISSN search
    void OnIssnSearchDone(Z3950Search::Outcome outcome, const QString &error);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields(QWidget *page);
    void setupNavigation();
    void setValue(const QString &column, const QVariant &value) override;
    void showPicture(const QString &fileName);
    void keepInitials();
    bool validNumbers();
    void cancelRow();

    catalogue::RecordFields m_fields;
    QHash<QWidget *, QPair<QWidget *, QWidget *>> m_moves; // down, up
    std::unique_ptr<TfrmDaoChu> m_wait;
};

// The global periodical dialog (created on first use when the registry has none).
TfrmAddqikan *frmAddqikan();
