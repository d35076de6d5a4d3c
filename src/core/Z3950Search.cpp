/*
 * Finds the registered search service and writes its query texts.
 */
#include "core/Z3950Search.h"

#include "core/WindowRegistry.h"

Z3950Search *Z3950Search::instance()
{
    return WindowRegistry::instance().service<Z3950Search>();
}

QString Z3950Search::attributeQuery(int useAttribute, const QString &term)
{
    QString escaped = term;
    // Backslashes go first; otherwise those added before the quotes would be doubled as well.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("@attr 1=%1 \"%2\"").arg(useAttribute).arg(escaped);
}
