/*
 * Decides whether a command may run under the operator's rights. gateOf maps a command to the
 * group whose right it tests, first by fixed exceptions and then by its parent in MenuTree;
 * applyRights stores one flag per group, and allows joins the two. A command without a gate is
 * allowed, while a right-bearing group stays closed until applyRights opens it.
 */
#include "shell/MenuGate.h"

#include "shell/MenuTree.h"

#include <QSqlField>

using namespace Qt::Literals::StringLiterals;

const QStringList &MenuGate::rightGroups()
{
    static const QStringList groups
        = { u"N1"_s, u"N2"_s, u"N22"_s, u"N39"_s, u"N52"_s, u"N53"_s, u"N54"_s, u"N55"_s, u"N13"_s };
    return groups;
}

QString MenuGate::gateOf(const QString &command)
{
    // Exceptions inside right-bearing groups, and the maintenance item that
    // borrows the 系统管理 right.
    if (command == "N19"_L1 || command == "N64"_L1 || command == "N176"_L1 || command == "N109"_L1)
        return {};
    // Its parent N72 bears no right, so the lookup below would leave it ungated.
    if (command == "N97"_L1)
        return u"N2"_s;
    // "今日数据" and 【今日信息】 test 系统查询.
    if (command == "SpeedButton23"_L1)
        return u"N39"_s;
    const MenuTree::Node *node = MenuTree::find(command);
    if (!node || node->kind != MenuTree::Node::Kind::Item)
        return {};
    const QString group = node->parent;
    // N123 has no flag of its own; its items follow N39.
    if (group == "N123"_L1)
        return u"N39"_s;
    // The statistics submenus are disabled with the right; their items test nothing.
    if (group == "N53"_L1 || group == "N54"_L1 || group == "N55"_L1)
        return {};
    static const QStringList gated = { u"N1"_s, u"N2"_s, u"N22"_s, u"N39"_s, u"N52"_s, u"N13"_s };
    // N3 has the parent N2 and tests N2; N92 has the parent N72 and tests nothing.
    return gated.contains(group) ? group : QString();
}

void MenuGate::applyRights(const OperatorRights &r)
{
    m_enabled[u"N1"_s] = r.systemSettings;
    m_enabled[u"N2"_s] = r.systemManagement;
    m_enabled[u"N22"_s] = r.basicOperations;
    m_enabled[u"N39"_s] = r.systemQuery;
    for (const char *g : { "N52", "N53", "N54", "N55" })
        m_enabled[QString::fromLatin1(g)] = r.statistics;
    m_enabled[u"N13"_s] = r.reportPrinting;
}

bool MenuGate::groupEnabled(const QString &group) const
{
    if (!rightGroups().contains(group))
        return true;
    return m_enabled.value(group, false);
}

bool MenuGate::allows(const QString &command) const
{
    const QString gate = gateOf(command);
    return gate.isEmpty() || groupEnabled(gate);
}
