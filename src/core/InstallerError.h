#pragma once

#include <QString>

#include <stdexcept>

namespace Installer {

// Why a command of the installation tool failed, in the words it prints.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace Installer
