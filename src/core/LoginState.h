#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// The six rights of an operator row of [管理员]; a right that holds no
// value counts as not granted.
struct OperatorRights
{
    bool systemSettings = false; // 系统设置 -> N1
    bool systemManagement = false; // 系统管理 -> N2
    bool basicOperations = false; // 基本操作 -> N22
    bool systemQuery = false; // 系统查询 -> N39 (and the 【今日信息】 commands)
    bool statistics = false; // 统计分析 -> N52 with N53, N54, N55
    bool reportPrinting = false; // 报表打印 -> N13

    static OperatorRights fromRecord(const QSqlRecord &row);
    static OperatorRights all();
};

// What every window reads of the log-in: who is logged in, with which
// rights, and the library's switches as read at the last showing of the
// log-in form. The log-in form fills it; nothing else writes it.
struct LoginState
{
    QString OperatorName; // empty while nobody is logged in
    OperatorRights Rights;
    QString LibraryName;
    QString BackgroundPicture;
    QString ShowOverdueAtStart; // 显示超期
    int OneToOne = 1; // 一对一: 1 judges by 在馆状态, else by 馆内剩余
    QString KindCondition; // 种类条件, not yet checked against the table
    int CardValidYears = 0; // 有效期
    int ReturnMode = 1; // 还书: 1 lists all loans, 0 adds the scanned items'
    int CardReaderPort = 0;
    bool OpenCardReader = false;
    // True once the switches were read from the database.
    bool ParametersRead = false;

    static LoginState &instance();
    // Back to the state before any log-in (tests, user switch).
    void reset();

    bool loggedIn() const { return !OperatorName.isEmpty(); }
    // 一对一 and 种类条件 as the windows use them: the log-in's values, or,
    // before the switches were read (tools, a lone window), the database's.
    int oneToOne(const QSqlDatabase &db) const;
    QString kindCondition(const QSqlDatabase &db) const;
};
