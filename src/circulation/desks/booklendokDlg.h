#pragma once

#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class QLineEdit;
class QPushButton;

// "已借信息": what a reader named at a lending desk has on loan, books or
// periodicals; the desk makes one of the two grids visible.
class TfrmbookLendOk : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmbookLendOk(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    // The lending desks' command: an empty reader number is refused
    // ("请先输入读者编号！", focus on the edit); otherwise the run's viewer
    // shows that reader's books (or periodicals) modally.
    static void showLoans(QLineEdit *readerNumberEdit, bool periodicals);
    // The same with a given viewer (tests).
    void showLoansWith(QLineEdit *readerNumberEdit, bool periodicals);

    // The desk's reader-number text the viewer lists.
    QString ReaderNo;

    DBGridEh *DBGridEh1; // books
    DBGridEh *DBGridEh2; // periodicals
    QPushButton *BitBtn1; // 关闭

public slots:
    void FormShow() override;

private:
    QSqlDatabase db() const;

    QSqlDatabase m_db;
};
