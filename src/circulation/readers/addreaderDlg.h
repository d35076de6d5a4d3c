#pragma once

#include "circulation/readers/Readers.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class DateField;
namespace circulation {
struct IdCardData;
}

// "添加修改读者资料": adds or edits one reader. The caller starts it for a
// new reader or for a stored one; the dialog stores the reader itself and
// tells the list what it saved.
class TfrmAddreader : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmAddreader(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // The add command: a new reader with the presets, caption "添加新读者",
    // the expiry field disabled.
    void startAdd();
    // The edit command: the stored reader, caption "修改读者资料".
    void startEdit(const circulation::Reader &reader);
    bool isAdding() const { return m_adding; }

    // The reader as the fields hold it.
    circulation::Reader reader() const;

    // The reader-number generator.
    int getNumLength();
    QString getNum();
    void incNum();

    // Fills the fields from an ID card, the photo included.
    void fillFromIdCard(const circulation::IdCardData &card);

    QLineEdit *DBEdit1; // 读者编号
    QLineEdit *DBEdit2; // 读者姓名
    QLineEdit *DBEdit4; // 读者类型
    QComboBox *DBComboBox4; // 读者性别
    QLineEdit *DBEdit6; // 押金金额
    DateField *DBDateTimeEditEh1; // 出生日期
    DateField *DBDateTimeEditEh2; // 办证日期
    QComboBox *DBComboBox1; // 无限制
    DateField *DBDateTimeEditEh3; // 截止日期
    QLineEdit *DBEdit10; // 联系电话
    QLineEdit *DBEdit11; // 电子邮件
    QLineEdit *DBEdit12; // 联系地址
    QComboBox *DBComboBox2; // 读者状态
    QLineEdit *DBEdit18; // 照片 (hidden)
    QLineEdit *DBEdit14; // 拼音 (hidden)
    QPlainTextEdit *DBMemo1; // 备注信息
    QComboBox *DBComboBox3; // 单位部门
    QLineEdit *DBEdit3; // 身份证号
    QLabel *Image1;

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QToolButton *SpeedButton6;
    QToolButton *SpeedButton8;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton7;
    QToolButton *SpeedButton19;
    QToolButton *SpeedButton10;
    QToolButton *SpeedButton1;

signals:
    // A reader was stored (added or edited) under this number.
    void saved(const QString &number);

public slots:
    void FormShow() override;
    void SpeedButton5Click(); // 自动编号
    void SpeedButton1Click(); // reader-type picker
    void DBComboBox1Change(); // 无限制
    void DBEdit2Change(); // name: pinyin
    void BitBtn1Click(); // save
    void BitBtn2Click(); // cancel
    void SpeedButton2Click(); // photo from a file
    void SpeedButton7Click(); // remove the photo
    void SpeedButton4Click(); // ID card
    void SpeedButton3Click(); // write the card
    void SpeedButton10Click(); // numbering settings
    void SpeedButton19Click(); // camera

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSqlDatabase db() const;
    void fill(const circulation::Reader &reader);
    void setPhoto(const QByteArray &jpeg);
    void setupKeyboard();

    QSqlDatabase m_db;
    bool m_adding = true;
    QString m_originalNumber;
    // What the fields do not show.
    circulation::Reader m_reader;
    QHash<QWidget *, QPair<QWidget *, QWidget *>> m_upDown;
};
