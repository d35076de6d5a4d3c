#pragma once

#include "reports/queries/QueryWindow.h"

class QLineEdit;
class QPushButton;

namespace reports {

// The loan and return queries: loans or returns joined with their item and
// their reader, searched by item number, by reader number (typed or read
// from the card), by the condition builder, or overdue (loans only).
class LoanQueryWindow : public QueryWindow
{
    Q_OBJECT
public:
    const LoanProfile &profile() const { return m_profile; }

    QLineEdit *Edit1 = nullptr; // item number
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *Edit2 = nullptr; // reader number
    QToolButton *SpeedButton2 = nullptr;
    QPushButton *BitBtn6 = nullptr; // "读卡"
    QToolButton *SpeedButton3 = nullptr; // "显示超期", loan windows only

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn6Click();
    void SpeedButton20Click() override;
    void SpeedButton3Click();

protected:
    struct Options
    {
        QString numberLabel; // "书籍编号："
        QString emptyNumber; // "请输入书籍编号！"
        bool clearOnShow = false;
        bool overdue = true; // "显示超期" on a loan window
    };
    LoanQueryWindow(const QueryWindowSetup &setup, const LoanProfile &profile, const Options &options,
                    const GridColumns &columns, QWidget *parent);

    Query conditionQuery(const CompiledCondition &condition) const override;

private:
    const LoanProfile &m_profile;
    Options m_options;
};

class TfrmbooklendFind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit TfrmbooklendFind(QWidget *parent = nullptr);
};

class Tfrmbookreturnfind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit Tfrmbookreturnfind(QWidget *parent = nullptr);
};

class Tfrmqikanlendfind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit Tfrmqikanlendfind(QWidget *parent = nullptr);
};

class Tfrmqikanreturnfind : public LoanQueryWindow
{
    Q_OBJECT
public:
    explicit Tfrmqikanreturnfind(QWidget *parent = nullptr);
};

} // namespace reports
