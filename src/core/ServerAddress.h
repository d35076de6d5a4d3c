#pragma once

#include <QString>

#include <optional>

// A database server written the way the settings file keeps it (setnet.sn,
// section a's a1): "HOST" or "HOST,PORT". HOST may be a socket folder.
struct ServerAddress {
    QString host;
    int port = 5432;

    // Nothing when the text is not of that form; *error says why.
    static std::optional<ServerAddress> parse(const QString &text, QString *error = nullptr);
    bool isSocketFolder() const { return host.startsWith(QLatin1Char('/')); }
};
