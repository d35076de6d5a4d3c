#pragma once

#include "catalogue/items/PagedList.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QPushButton;

// "书籍统计": copies, lent, in the library, titles and value of the books
// that the book list shows (its filter handed over in WhereText).
class TfrmbookTj : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmbookTj(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);

    catalogue::ListFilter WhereText; // empty: all books
    QString KindCondition;

    QLabel *Label17, *Label9, *Label12, *Label14, *Label7;
    QPushButton *Button1, *Button2;

public slots:
    void FormShow() override;
    void Button1Click();
    void Button2Click();

private:
    QSqlDatabase m_db;
};
