#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QPushButton;
class QTreeWidget;
class TfrmbookType;

// "选择图书类型": the book-type tree picker. It reads the tree cache and
// leaves the chosen node selected; callers split its text at "*".
class Tfrmbooktypesl : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit Tfrmbooktypesl(QWidget *parent = nullptr);

    bool Picked = false;
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button2 = nullptr;

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    void setCachePath(const QString &path) { m_cachePath = path; }
    // The text of the selected node; empty when none is selected.
    QString selectedText() const;

public slots:
    void FormShow() override;
    void Button1Click();
    void Button6Click();
    void Button2Click();

private:
    TfrmbookType *editor();
    QString cachePath() const;

    QSqlDatabase m_db;
    QString m_cachePath;
    QPointer<TfrmbookType> m_ownEditor;
};
