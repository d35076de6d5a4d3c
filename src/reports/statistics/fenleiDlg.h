#pragma once

#include "core/FormShowHook.h"
#include "reports/statistics/GroupedStatistics.h"

#include <QDialog>
#include <QList>
#include <QSqlDatabase>

class DBGridEh;
class QLabel;
class QPushButton;
class QRadioButton;

// The four grouped statistics share this window: one table grouped by a
// column the operator picks, the groups' totals in a grid and two of them
// as red and green bars.
class FenleiWindow : public QDialog
{
    Q_OBJECT
public:
    QList<QRadioButton *> RadioButtons; // RadioButton1 ...
    QPushButton *Button1, *Button2, *BitBtn1;
    QWidget *Chart1;
    QLabel *Label1, *Label2;
    DBGridEh *DBGridEh1;

    reports::GroupedKind kind() const { return m_kind; }
    // Groups by one of the window's grouping columns; any other name is
    // refused with a message and nothing runs. False when nothing ran.
    bool bt(const QString &column);
    // Checks the radio button of the column and runs bt (the menu items).
    bool select(const QString &column);

public slots:
    void Button1Click();
    void Button2Click();
    void BitBtn1Click();

protected:
    FenleiWindow(reports::GroupedKind kind, const char *objectName, const QString &caption,
                 const QString &printHeading, const QStringList &radioCaptions, const QString &redText,
                 const QString &greenText, const QSqlDatabase &db, QWidget *parent);

    QSqlDatabase m_db;

private:
    reports::GroupedKind m_kind;
    QString m_printHeading;
};

class Tfrmbookfenlei : public FormShowHook<FenleiWindow>
{
    Q_OBJECT
public:
    explicit Tfrmbookfenlei(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);

public slots:
    void FormShow() override;
};

class TfrmQikanFenLei : public FenleiWindow
{
    Q_OBJECT
public:
    explicit TfrmQikanFenLei(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class TfrmReaderFenlei : public FenleiWindow
{
    Q_OBJECT
public:
    explicit TfrmReaderFenlei(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class TfrmYinXiangFenlei : public FenleiWindow
{
    Q_OBJECT
public:
    explicit TfrmYinXiangFenlei(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};
