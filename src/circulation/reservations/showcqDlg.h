/*
 * Declares one window for overdue loans and two thin classes that fix it to books or to
 * periodicals. The base holds all behaviour; the derived classes only pass an object name, a title
 * and a loan kind to its constructor.
 */
#pragma once

#include "circulation/loans/Renewals.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QToolButton;

// The loans whose due date has passed, loaded each time the list shows.
class OverdueList : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    DBGridEh *DBGridEh1;
    QToolButton *SpeedButton23; // 报表打印
    QToolButton *SpeedButton24; // 导出数据
    QToolButton *SpeedButton25; // 退出操作

public slots:
    void FormShow() override;
    void SpeedButton23Click();
    void SpeedButton24Click();

protected:
    // Protected, so a list is created only through a derived class that settles the kind.
    OverdueList(const char *objectName, const QString &title, circulation::LoanKind kind,
                const QSqlDatabase &db, QWidget *parent);

private:
    circulation::LoanKind m_kind;
    // May be left at its default; the connection to use is then resolved through Tdm at each
    // showing.
    QSqlDatabase m_db;
};

// "书籍未还超期查询".
class TfrmShowCq : public OverdueList
{
    Q_OBJECT
public:
    explicit TfrmShowCq(const QSqlDatabase &db = {}, QWidget *parent = nullptr)
        : OverdueList("frmShowCq", QStringLiteral("书籍未还超期查询"), circulation::LoanKind::Book, db,
                      parent)
    { }
};

// "期刊未还超期查询".
class TfrmshowqkCq : public OverdueList
{
    Q_OBJECT
public:
    explicit TfrmshowqkCq(const QSqlDatabase &db = {}, QWidget *parent = nullptr)
        : OverdueList("frmshowqkCq", QStringLiteral("期刊未还超期查询"), circulation::LoanKind::Periodical,
                      db, parent)
    { }
};
