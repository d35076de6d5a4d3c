/*
 * Declares one ranking dialog driven by a RankingKind fixed at construction, and five thin classes
 * that each bind one kind. The shared constructor is protected, so a window is created through a
 * subclass, and these add neither state nor slots. Button1Click fills the grid and chart; the
 * print and export slots then work from them.
 */
#pragma once

#include "core/FormShowHook.h"
#include "core/reportengine/ReportLayout.h"
#include "reports/statistics/Rankings.h"

#include <QDialog>
#include <QSqlDatabase>

class DBGridEh;
class DateField;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The five lending rankings share this window: the top N titles, readers,
// reader types or departments, all time or by period, as bars and a grid.
class SortWindow : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    // The constructor creates these widgets with the dialog as parent, so Qt deletes them along
    // with it.
    QRadioButton *RadioButton1, *RadioButton2;
    DateField *DateTimePicker1, *DateTimePicker2;
    QLineEdit *Edit1;
    QPushButton *Button1, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QWidget *Chart1;
    DBGridEh *DBGridEh1;

    reports::RankingKind kind() const { return m_kind; }
    ReportHooks frReport1BeforePrint() const;

public slots:
    void FormShow() override;
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

protected:
    SortWindow(reports::RankingKind kind, const char *objectName, const QString &caption,
               const QString &layoutName, const QSqlDatabase &db, QWidget *parent);

private:
    reports::RankingKind m_kind;
    // Key given to ReportEngine::windowLayout when the chart is printed; the grid's printout does
    // not use it.
    QString m_layoutName;
    // Resolved through Tdm::orMain at each count, not at construction.
    QSqlDatabase m_db;
};

class TfrmBookSort : public SortWindow
{
    Q_OBJECT
public:
    explicit TfrmBookSort(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class Tfrmqikansort : public SortWindow
{
    Q_OBJECT
public:
    explicit Tfrmqikansort(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class TfrmReaderSort : public SortWindow
{
    Q_OBJECT
public:
    explicit TfrmReaderSort(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class TfrmReaderSortType : public SortWindow
{
    Q_OBJECT
public:
    explicit TfrmReaderSortType(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};

class TfrmReaderSortDep : public SortWindow
{
    Q_OBJECT
public:
    explicit TfrmReaderSortDep(const QSqlDatabase &db = QSqlDatabase(), QWidget *parent = nullptr);
};
