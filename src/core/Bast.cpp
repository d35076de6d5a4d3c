/*
 * Sets date and string delimiters together when the database kind changes; the static splitter
 * uses none of that state.
 */
#include "core/Bast.h"

TBast::TBast(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Bast1"));
}

void TBast::setDBObject(TDBObject kind)
{
    m_dbObject = kind;
    if (kind == pAccess) {
        m_dateDelimiter = QStringLiteral("#");
        m_stringDelimiter = QStringLiteral("\"");
    } else if (kind == pMSSQL) {
        m_dateDelimiter = QStringLiteral("'");
        m_stringDelimiter = QStringLiteral("'");
    }
}

QStringList TBast::SplitString(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    // Only the separator's first character cuts: "a**b" at "*#" gives "a", "" and "b".
    return text.split(separator.at(0), Qt::KeepEmptyParts);
}
