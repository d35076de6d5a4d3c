#pragma once

#include "core/FormShowHook.h"
#include "core/reportengine/ReportData.h"
#include "core/reportengine/ReportLayout.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QButtonGroup;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class ReportPreviewWidget;

namespace reports {

// The label and card printing windows: the rows of one table (all, a class
// of the book-type tree, or a built condition) laid out with the chosen
// template in the embedded preview, and printed from there.
class LabelWindow : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    struct Choice
    {
        QString caption;
        QString templateFile;
    };
    struct Profile
    {
        QString objectName;
        QString caption;
        QString table; // also the condition builder's table list
        QString orderColumn; // "显示全部" order
        QString showAllWord; // the tree node that shows all rows; empty: no tree
        QList<Choice> choices; // the first is chosen at start
        ReportHooks hooks;
    };

    LabelWindow(const Profile &profile, const QSqlDatabase &db, QWidget *parent);

    // The rows the preview shows, and the chosen template.
    const ReportData &rows() const { return m_rows; }
    int choice() const { return m_choice; }
    void setChoice(int index);
    QString templateFile() const { return m_profile.choices.value(m_choice).templateFile; }

    QTreeWidget *TreeView1 = nullptr; // the item windows only
    ReportPreviewWidget *frPreview1;
    QList<QRadioButton *> RadioButtons; // RadioButton1.., one per template choice
    QToolButton *SpeedButton1; // 高级查询
    QToolButton *SpeedButton2; // 显示全部
    QToolButton *SpeedButton3; // 开始打印
    QToolButton *SpeedButton4; // 退出操作

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void TreeView1Click();
    // Loads the chosen template and lays the rows out into the preview.
    void refresh();

private:
    QSqlDatabase database() const;
    // Reads the rows of the table that meet the condition (none: all rows);
    // throws DbError and leaves the rows as they were.
    void open(const QString &where, const QVariantList &binds, const QString &order);
    void loadTree();

    Profile m_profile;
    QSqlDatabase m_db;
    ReportData m_rows;
    int m_choice = 0;
};

} // namespace reports
