/*
 * Splits a "HOST" or "HOST,PORT" text at its last comma into a ServerAddress, or gives the reason
 * for refusing it.
 */
#include "core/ServerAddress.h"

std::optional<ServerAddress> ServerAddress::parse(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<ServerAddress> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString t = text.trimmed();
    ServerAddress a;
    const int comma = t.lastIndexOf(QLatin1Char(','));
    a.host = (comma < 0 ? t : t.left(comma)).trimmed();
    if (a.host.isEmpty())
        return fail(QStringLiteral("服务器地址“%1”没有主机名").arg(text));
    // Without a comma the port stays 5432; "db," is refused, because an empty port does not
    // convert to a number.
    if (comma >= 0) {
        bool ok = false;
        const int port = t.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("服务器地址“%1”的端口不是 1 到 65535 之间的数字").arg(text));
        a.port = port;
    }
    return a;
}
