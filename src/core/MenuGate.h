#pragma once

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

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

// Which menu groups the operator may open, and which group each command
// tests before it runs. Commands of a disabled group return silently.
class MenuGate
{
public:
    // The groups whose enabled state follows a right.
    static const QStringList &rightGroups();
    // The group a command tests, or empty when it tests none.
    static QString gateOf(const QString &command);

    // Enables and disables every right-bearing group, both ways.
    void applyRights(const OperatorRights &rights);
    bool groupEnabled(const QString &group) const;
    // True when the command may run now.
    bool allows(const QString &command) const;

private:
    QHash<QString, bool> m_enabled; // nothing is enabled before a log-in
};
