#pragma once

#include "circulation/desks/DeskWindow.h"
#include "circulation/desks/ReaderCheck.h"
#include "circulation/loans/Lending.h"
#include "circulation/readers/Readers.h"
#include "core/Clock.h"
#include "core/LoginState.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <optional>

class QGridLayout;
class QGroupBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace circulation {
class DeskRefusal;
}

// What every circulation desk has alike: the reader panel with the desk
// reader check, the list of pending items or loans, the footer with the
// operator and a one-second clock, the keys, and the placing (modeless, on
// top, fixed border). A desk acts only on the reader who passed its check:
// editing the reader number drops that reader.
//
// A desk is a profile of this frame: it names its window, its check, its
// list columns, and adds the fields, commands and commit that are its own.
class DeskFrame : public DeskWindow
{
    Q_OBJECT
public:
    struct Profile
    {
        const char *objectName;
        QString title;
        circulation::Desk check;
        // List columns: (title, width); a width of 0 keeps the default.
        QList<QPair<QString, int>> columns;
    };

    // The columns the lending and return desks' lists begin with: 书籍编号,
    // 书籍名称, 书籍类型, 书籍价格, 出版社 (期刊编号, ... on the periodical desks).
    static QList<QPair<QString, int>> itemListColumns(const QString &noun);
    // Those columns by number; a desk's own columns follow from ItemColumns.
    enum ItemColumn { ColNumber, ColTitle, ColClass, ColPrice, ColPublisher, ItemColumns };

    QLineEdit *Edit1; // 读者编号【F2】
    QLineEdit *Edit3; // 读者性别
    QLineEdit *Edit4; // 读者类型
    QLineEdit *Edit11; // 身份证号
    QLineEdit *Edit7; // 书籍编号【F3】
    QLabel *Image1; // reader photo
    QTreeWidget *ListView1;
    QPushButton *BitBtn3; // 清空【F7】
    QPushButton *BitBtn4; // 关闭ESC
    QToolButton *SpeedButton1; // hidden: the reader check
    QToolButton *SpeedButton5; // reader picker
    QToolButton *SpeedButton8; // hidden: contactless card
    QToolButton *SpeedButton13; // 读身份证

    // The reader who passed the check, if any.
    const std::optional<circulation::Reader> &reader() const { return m_reader; }

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton5Click();
    void SpeedButton13Click();
    // Looks the name in the reader-name box up and runs the check on the
    // first reader of that name.
    void ComboBox1Select();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    DeskFrame(const Profile &profile, const QSqlDatabase &db, QWidget *parent);

    QSqlDatabase db() const;

    // Hooks of a desk. readReader runs after a passed check and reads what
    // the desk shows of the reader (it may throw DbError, which leaves the
    // desk as it was); the function it returns shows that, once the frame has
    // dropped the previous reader and shown the common fields.
    virtual void beforeShow() { }
    virtual std::function<void()> readReader(const circulation::Reader &reader) = 0;
    virtual void readerDropped() { }
    virtual void cleared() { }

    // The reader-name box of a lending desk (`ComboBox1`): editable, filled
    // with the readers' names in pinyin order on showing; choosing a name or
    // Enter on a typed one runs ComboBox1Select.
    QComboBox *readerNameBox();
    // A key of the desk (F5, F6, ...) besides F2, F3 and F7 of the frame.
    void addKey(int key, std::function<void()> action);
    // Warns and focuses the reader number when no reader passed the check.
    bool requireReader(const QString &message = QStringLiteral("请先输入读者编号！"));
    // The ID a picker chose among the several books a look-up found; none
    // without a picker or when nothing was chosen.
    std::optional<qint64> chooseAmong(circulation::ItemField field, const QString &text);
    // A commit request for the reader who passed the check, by the operator
    // logged in, today, under the 一对一 switch of the log-in.
    template <class Commit> Commit commitFor() const
    {
        Commit c;
        c.readerNo = m_reader->number;
        c.operatorName = LoginState::instance().OperatorName;
        c.today = Clock::today();
        c.oneToOne = LoginState::instance().OneToOne == 1;
        return c;
    }
    // Runs a commit; refusals and database errors are shown (the desk stays
    // as it was), success shows its message and clears the desk.
    void commit(const std::function<void()> &write, const QString &success,
                const std::function<void(const circulation::DeskRefusal &)> &refused = {});
    // The same, with the success message made by the write.
    void commitTelling(const std::function<QString()> &write,
                       const std::function<void(const circulation::DeskRefusal &)> &refused = {});

    // Layout chunks: the reader number with its buttons, the ID number with
    // its button, a caption and a field in a grid, a row of totals.
    QGridLayout *readerGrid(); // the panel "读者信息"
    QHBoxLayout *numberRow();
    QHBoxLayout *idRow();
    QHBoxLayout *row(std::initializer_list<QWidget *> widgets);
    void place(QGridLayout *grid, const QString &caption, QWidget *field, int row, int column);
    void place(QGridLayout *grid, const QString &caption, QLayout *field, int row, int column,
               int columnSpan = 1);
    QHBoxLayout *totalsRow(const QList<QPair<QString, QLabel *>> &totals);
    QLabel *label(const char *name);
    // Lays the desk out: toolbar, reader panel (readerGrid) and photo, what goes above the
    // list, the list, what goes below it, commands, footer. The toolbar repeats the
    // commands; toolbarNames names its buttons in the same order (none where empty).
    void layOut(const QList<QPushButton *> &commands, QWidget *aboveList, QLayout *belowList, int width,
                int height, const QStringList &toolbarNames = {});

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::optional<circulation::Reader> m_reader;

private:
    void dropReader();
    void loadReaderNames();

    QGroupBox *m_readerBox = nullptr;
    QComboBox *m_nameBox = nullptr;
    circulation::Desk m_check;
    QSqlDatabase m_db;
    QHash<int, std::function<void()>> m_keys;
};
