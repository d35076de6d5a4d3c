#pragma once

#include "catalogue/items/NumberedItemDialog.h"
#include "core/Z3950Search.h"

#include <memory>

class QCheckBox;
class TfrmDaoChu;

// "添加新期刊资料" / "修改期刊资料": one periodical of the periodical list's
// edit row (insert or edit state, set up by the list or the main window).
// The caption "添加新期刊资料" is the add mode: its save advances the number
// counter with the insert, in one transaction.
class TfrmAddqikan : public catalogue::NumberedItemDialog
{
    Q_OBJECT
public:
    explicit TfrmAddqikan(QWidget *parent = nullptr);
    ~TfrmAddqikan() override;

    // Services other windows call on the global dialog.
    int getNumLength();
    QString getNum() override;
    void incNum();
    // A picture under bookpic/ for the row (the camera's save).
    void takePicture(const QString &fileName);

    QLineEdit *DBEdit2 = nullptr; // 标准ISSN
    QLineEdit *DBEdit3 = nullptr; // 期刊名称
    QLineEdit *DBEdit4 = nullptr; // 主编信息
    QLineEdit *DBEdit10 = nullptr; // 期刊刊次
    QLineEdit *DBEdit11 = nullptr; // 总刊次数
    QComboBox *DBComboBox1 = nullptr; // 期刊刊期
    QComboBox *DBComboBox3 = nullptr; // 期刊开本
    QLineEdit *DBEdit16 = nullptr; // 期刊页数
    QComboBox *DBComboBox4 = nullptr; // 存放位置
    QLineEdit *DBEdit17 = nullptr; // 图片 (hidden)

    QLineEdit *Edit1 = nullptr; // ISSN
    QToolButton *SpeedButton7 = nullptr; // ISSN search
    QLabel *Label25 = nullptr; // "等待搜索......"

    QToolButton *SpeedButton2 = nullptr; // 选择图片
    QToolButton *SpeedButton5 = nullptr; // 取消图片
    QToolButton *SpeedButton6 = nullptr; // 视频照相

    QCheckBox *CheckBox1 = nullptr; // 复制上本信息

public slots:
    void FormShow() override;
    void BitBtn1Click() override; // the save; 复制上本信息 keeps fields for the next
    void SpeedButton1Click() override;
    void SpeedButton4Click() override;
    void SpeedButton11Click() override; // copy from an existing periodical
    void SpeedButton2Click(); // 选择图片
    void SpeedButton5Click(); // 取消图片
    void SpeedButton6Click(); // camera
    void SpeedButton13Click(); // second catalogue
    void SpeedButton7Click(); // ISSN search
    void OnIssnSearchDone(Z3950Search::Outcome outcome, const QString &error);

protected:
    bool enterPressed(QWidget *field) override;

private:
    void buildFields(QWidget *page);
    void setupNavigation();
    void showPicture(const QString &fileName);
    void keepInitials();

    std::unique_ptr<TfrmDaoChu> m_wait;
};

// The global periodical dialog (created on first use when the registry has none).
TfrmAddqikan *frmAddqikan();
