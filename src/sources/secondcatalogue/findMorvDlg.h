#pragma once

#include "catalogue/items/PagedList.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sources {

// A search of the second catalogue that copies the chosen record into the
// item the edit dialog has open. The book and periodical windows differ in
// their table, criteria, grid and copy.
class MorvSearchWindow : public QDialog
{
    Q_OBJECT
public:
    struct Criterion
    {
        const char *checkBox;
        QString caption;
        const char *edit;
        QString column;
    };
    struct Profile
    {
        QString caption;
        QString group; // "图书查询条件"
        QString table;
        QList<Criterion> criteria; // four, the first ticked when made
        QList<QPair<QString, QString>> grid; // column, title
        QString found; // "条图书！"
        QString pick; // "选中当前图书"
    };

    // The second catalogue; dm's ADOConnection2 unless set.
    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    QSqlDatabase database() const;

    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QCheckBox *CheckBox5 = nullptr; // 模糊查询
    QPushButton *BitBtn1 = nullptr; // 查询
    QPushButton *BitBtn2 = nullptr; // 取消
    QPushButton *BitBtn3 = nullptr; // 选中当前图书 / 期刊
    QTableWidget *DBGridEh1 = nullptr;
    QLabel *Footer = nullptr; // the count under the first column

    int rowCount() const { return int(m_rows.size()); }
    // The column of the ticked criterion, or empty.
    QString criterionColumn() const;

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    MorvSearchWindow(const Profile &profile, QWidget *parent);
    // Copies the row into the edited item; false keeps the window open.
    virtual bool copyRow(const QVariantMap &row) = 0;

private:
    void criterionToggled(int index, bool on);
    void showRows();

    Profile m_profile;
    QList<QCheckBox *> m_boxes;
    QList<QLineEdit *> m_edits;
    QSqlDatabase m_db;
    std::optional<catalogue::ListFilter> m_last;
    QList<QVariantMap> m_rows;
};

// The second catalogue's book search (masterdb) for the book dialog.
class TfrmFindMorvBook : public MorvSearchWindow
{
    Q_OBJECT
public:
    explicit TfrmFindMorvBook(QWidget *parent = nullptr);

protected:
    bool copyRow(const QVariantMap &row) override;
};

// The second catalogue's periodical search (masterdbqk) for the periodical dialog.
class TfrmFindMorvQikan : public MorvSearchWindow
{
    Q_OBJECT
public:
    explicit TfrmFindMorvQikan(QWidget *parent = nullptr);

protected:
    bool copyRow(const QVariantMap &row) override;
};

} // namespace sources
