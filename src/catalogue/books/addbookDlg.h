#pragma once

#include "catalogue/items/CopyOptions.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/NumberedItemDialog.h"
#include "catalogue/items/PagedList.h"
#include "core/Z3950Search.h"

#include <QSqlDatabase>
#include <QUrl>

#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QTreeWidget;
class Tfra_dbimg;

namespace catalogue {
class BookCopies;
class BookCover;
class IsbnChain;
} // namespace catalogue

// "添加修改书籍资料": the dialog in which one book is catalogued. It works on
// the book list's edit row (insert or edit state, set up by the list); the
// caption "添加新书籍资料" is the add mode, any other caption the edit mode.
// Saving stores the row (a new book advances the number counter in the same
// transaction); cancelling drops it. The look-ups in the outside sources, the
// cover and the copy options are classes of their own that the dialog owns.
class TfrmAddBook : public catalogue::NumberedItemDialog
{
    Q_OBJECT
public:
    explicit TfrmAddBook(QWidget *parent = nullptr);
    ~TfrmAddBook() override;

    bool Saved = false;

    // Services other windows call on the global dialog.
    QString getNum() override;
    QString getSsh(const QString &classCode);

    // The catalogue server of the ISBN chain; dm's ADOConnection3 unless set.
    QSqlDatabase catalogueServer() const;
    void setCatalogueServer(const QSqlDatabase &server);
    // The ISBN of the last ISBN look-up; names the cover files.
    QString LastIsbn;

    QLineEdit *DBEdit2 = nullptr; // 书籍名称
    QLineEdit *DBEdit3 = nullptr; // 标准ISBN
    QLineEdit *DBEdit19 = nullptr; // 当前本数
    QLineEdit *DBEdit4 = nullptr; // 作者信息
    QLineEdit *DBEdit10 = nullptr; // 出版日期
    QLineEdit *DBEdit11 = nullptr; // 书籍页码
    QComboBox *DBComboBox4 = nullptr; // 书籍开本
    QComboBox *DBComboBox3 = nullptr; // 印刷版面
    QLineEdit *DBEdit16 = nullptr; // 书籍版次
    QLineEdit *DBEdit17 = nullptr; // 所属丛书
    QComboBox *DBComboBox1 = nullptr; // 密级
    QLineEdit *DBEdit23 = nullptr; // 种次号
    QLineEdit *DBEdit22 = nullptr; // 索书号
    QComboBox *DBComboBox5 = nullptr; // 存放位置
    QComboBox *DBComboBox6 = nullptr; // 馆藏地
    QPlainTextEdit *DBMemo2 = nullptr; // 内容简介
    QComboBox *DBComboBox7 = nullptr; // 在馆状态
    QLineEdit *DBEdit18 = nullptr; // 图片 (hidden)

    // The ISBN and title search of the outside sources.
    QGroupBox *GroupBox4 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit12 = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QToolButton *SpeedButton15 = nullptr;
    QToolButton *SpeedButton16 = nullptr;
    QCheckBox *CheckBox8 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLabel *Label43 = nullptr;

    // Covers: the buttons beside the picture, the web fetch and the image search.
    QToolButton *SpeedButton2 = nullptr; // 选择图片
    QToolButton *SpeedButton7 = nullptr; // 取消图片
    QToolButton *SpeedButton14 = nullptr; // 放大图片
    QToolButton *SpeedButton19 = nullptr; // 视频拍照
    Tfra_dbimg *fra_dbimg1 = nullptr;
    QTreeWidget *ListView1 = nullptr; // the image search's pictures
    QString ImageSearchAddress;

    QCheckBox *CheckBox3 = nullptr; // 存在相同的ISBN，调出对应书籍资料
    QCheckBox *CheckBox1 = nullptr; // 书名查重

    QWidget *Panel3 = nullptr; // copy options
    QCheckBox *CheckBox4 = nullptr; // 书籍为复本：
    QLineEdit *Edit1 = nullptr;
    QWidget *UpDown1 = nullptr;
    QCheckBox *CheckBox2 = nullptr; // 复制本书
    QCheckBox *CheckBox7 = nullptr; // 书籍为卷或集：
    QLineEdit *Edit10 = nullptr;
    QWidget *UpDown2 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QCheckBox *CheckBox6 = nullptr; // 上、下册
    QCheckBox *CheckBox5 = nullptr; // 上、中、下册

    QRadioButton *RadioButton1 = nullptr; // 递增
    QRadioButton *RadioButton2 = nullptr; // 不变
    QPushButton *Button4 = nullptr; // second catalogue
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;

    // The option ticked, and its count (0 when the count is not a number).
    catalogue::CopyOption copyOption() const;
    int copyCount() const;

public slots:
    void FormShow() override;
    void BitBtn1Click() override; // the save, with the copy options
    void SpeedButton1Click() override; // the class, its shelf-sequence and call numbers
    void SpeedButton4Click() override;
    void SpeedButton11Click() override; // copy from an existing book

    // Enter in the fields that look something up.
    void numberEntered();
    void isbnEntered();
    void titleEntered();
    void classEntered();
    void sshEntered();
    void publisherEntered();

    // Publisher by the ISBN in this field's text; true when one was found.
    bool LookupPublisherByIsbn(QLineEdit *field);

    // The ISBN chain, the catalogue-server look-up, the Z39.50 ISBN search,
    // the title search and their completion.
    void SpeedButton8Click();
    void Button8Click();
    void Button9Click();
    void SpeedButton16Click();
    void OnBookSearchDone(Z3950Search::Outcome outcome, const QString &error);

    // Covers.
    void Button1Click(); // 搜索图片
    void Button2Click(); // 获取图片
    void Button5Click(); // image search
    void Button7Click(const QString &pageText, const QUrl &page); // take the image search's result
    void SpeedButton15Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void SpeedButton14Click();
    void SpeedButton19Click(); // camera
    void Button4Click(); // second catalogue

protected:
    void done(int result) override;
    bool enterPressed(QWidget *field) override;
    void coverClicked() override { SpeedButton14Click(); }

private:
    void buildFields(QWidget *page);
    void buildCopyOptions();
    void setupNavigation();
    void loadFields();
    void storeFields();
    void setValue(const QString &column, const QVariant &value) override;
    void showCover(const QVariant &picture);
    void copyFromBook(qint64 id, const QStringList &columns);
    // The same-ISBN and same-title checks; false when the picker was cancelled.
    bool duplicateCheck(const catalogue::BoundSql &query, const QString &question,
                        const QStringList &columns);
    // One of several books (the book picker); nothing when none was picked.
    // anchor: the field whose lower-left corner the picker's top-left corner takes.
    std::optional<qint64> pickAmong(const catalogue::BoundSql &query, QWidget *anchor = nullptr);
    void fillClass(const QString &code, const QString &name);
    void fillShelfNumber();
    void buildCoverButtons(QWidget *cover);
    bool validNumbers();
    void afterAdd();

    std::unique_ptr<catalogue::IsbnChain> m_isbn;
    std::unique_ptr<catalogue::BookCover> m_cover;
    std::unique_ptr<catalogue::BookCopies> m_copies;
};

// The global book dialog (created on first use when the registry has none).
TfrmAddBook *frmAddBook();
