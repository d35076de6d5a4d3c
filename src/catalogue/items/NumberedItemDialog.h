#pragma once

#include "catalogue/items/ItemDialog.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <initializer_list>

class QComboBox;
class QEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class DateField;

namespace catalogue {

// The form of a numbered item's dialog (books, periodicals): the fields and
// buttons every such kind has under the same names, the number from the
// counter, the cover, the moves between the fields by key and the focus
// colour. A kind makes its widgets in its own tab order, with the builders
// here for the rows the kinds share, and adds its own look-ups.
class NumberedItemDialog : public ItemDialog
{
    Q_OBJECT
public:
    // The next free number of the kind.
    virtual QString getNum() = 0;
    // Puts values into the row being edited and its fields (the second
    // catalogue's choice, the camera's still).
    void applyValues(const QVariantMap &values);

    QLineEdit *DBEdit1 = nullptr; // the number
    QLineEdit *DBEdit5 = nullptr; // the price
    QLineEdit *DBEdit6 = nullptr; // 中图分类
    QLineEdit *DBEdit7 = nullptr; // 分类名称
    QLineEdit *DBEdit8 = nullptr; // 出版社名
    QLineEdit *DBEdit9 = nullptr; // 出版地点
    QLineEdit *DBEdit12 = nullptr; // the copies held
    QLineEdit *DBEdit13 = nullptr; // 馆内剩余
    QLineEdit *DBEdit14 = nullptr; // 拼音 (hidden)
    QLineEdit *DBEdit15 = nullptr; // 配送物品
    QComboBox *DBComboBox2 = nullptr; // 所属语种
    DateField *DBDateTimeEditEh1 = nullptr; // 入库时间
    QPlainTextEdit *DBMemo1 = nullptr; // 备注信息
    QLabel *Image1 = nullptr; // the cover

    QToolButton *SpeedButton3 = nullptr; // 自动编号
    QToolButton *SpeedButton1 = nullptr; // class picker
    QToolButton *SpeedButton4 = nullptr; // publisher picker
    QToolButton *SpeedButton10 = nullptr; // number widths
    QToolButton *SpeedButton11 = nullptr; // copy from an existing item
    QToolButton *SpeedButton13 = nullptr; // second catalogue
    QPushButton *BitBtn1 = nullptr; // 保存信息(&S)
    QPushButton *BitBtn2 = nullptr; // 取消退出(&C)

public slots:
    // The kinds' own FormShow calls this one first.
    void FormShow() override;
    virtual void BitBtn1Click() = 0;
    void SpeedButton3Click(); // automatic number
    virtual void SpeedButton1Click() = 0; // class picker
    virtual void SpeedButton4Click() = 0; // publisher picker
    void SpeedButton10Click(); // number widths
    virtual void SpeedButton11Click() = 0; // copy from an existing item

protected:
    // numberColumn: the column of DBEdit1 ("书籍编号").
    NumberedItemDialog(const QString &listName, const QString &addCaption, const QString &numberColumn,
                       QWidget *parent);

    // The buttons beside the number, class and publisher fields.
    enum class RowButton {
        Number, // SpeedButton3 "自动编号"
        Class, // SpeedButton1 "..."
        Publisher, // SpeedButton4 "..."
    };
    // Makes them in this order, their tab order.
    void addRowButtons(QWidget *page, std::initializer_list<RowButton> order);
    // DBEdit14 (拼音) and the field of the picture's file name, both hidden;
    // returns the latter.
    QLineEdit *addHiddenFields(QWidget *page, const char *pictureName);
    // DBEdit14 takes the initials of this title as it is typed.
    void initialsFollow(QLineEdit *title);
    // The fields an operator types first, in their colour.
    static void markKeyFields(std::initializer_list<QLineEdit *> fields);
    // The group "封面图片" with Image1 at the top of `layout`, where the kind
    // adds its buttons.
    QGroupBox *addCoverBox(QWidget *page, QVBoxLayout *&layout);
    // SpeedButton10, SpeedButton11, BitBtn1 and BitBtn2 to their slots.
    void connectBottomButtons();

    // Where Enter, Down and Up go from a field (nullptr: the key stays the
    // field's own).
    struct Move
    {
        QWidget *enter = nullptr;
        QWidget *down = nullptr;
        QWidget *up = nullptr;
    };
    // The event filter watches these fields; choosing an item of a
    // drop-down moves on as Enter does.
    void setMoves(const QHash<QWidget *, Move> &moves);
    // The fields that turn aqua while they have the focus, `unfocused` (a
    // colour; empty: their own) otherwise.
    void markAqua(const QList<QWidget *> &fields, const QString &unfocused = QString());
    // Enter in a field that looks something up; false leaves the key to the
    // field's move.
    virtual bool enterPressed(QWidget *field)
    {
        Q_UNUSED(field);
        return false;
    }
    virtual void coverClicked() { }
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A field that must not be empty: false, with the warning and the focus
    // on it, when it is.
    static bool filled(QLineEdit *field, const QString &warning);

private:
    bool keyMoves(QWidget *field, const QKeyEvent *key);

    QString m_numberColumn;
    QHash<QWidget *, Move> m_moves;
};

} // namespace catalogue
